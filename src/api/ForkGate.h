#pragma once
// Keeps fork() from splitting a call into the library. A forked child has
// only the thread that forked: any lock another thread held at that moment
// (the session table's, the device cache's, a service's) would stay locked
// in the child for ever. So fork waits until no thread is inside an export
// and lets none in until the child exists; then the child starts with every
// lock free. Registered with pthread_atfork when the library is loaded.
namespace zuvarnok::api {

// One call inside the library, for the length of an export. Nested passes
// on one thread count once.
class ForkPass {
 public:
  ForkPass();
  ~ForkPass();
  ForkPass(const ForkPass&) = delete;
  ForkPass& operator=(const ForkPass&) = delete;
};

}  // namespace zuvarnok::api
