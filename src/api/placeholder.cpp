// The exported functions are defined per operation in this folder.
