-- SPDX-License-Identifier: MIT
-- Language names: three-letter codes and the directory names of the
-- explanation files.
local zumxl_utilities = {}

local shortToLong = {
  eng = "English",
  jpn = "Japanese",
  chs = "ChineseS",
  fra = "French",
  deu = "German",
  kor = "Korean",
  zzz = "Zzzzzzz", -- an invalid language, for testing
}

-- The inverse, for the six real languages.
local longToShort = {}
for short, long in pairs(shortToLong) do
  if short ~= "zzz" then
    longToShort[long] = short
  end
end

function zumxl_utilities.convertLangShortToLong(short)
  return shortToLong[short]
end

function zumxl_utilities.convertLangLongToShort(long)
  return longToShort[long]
end

return zumxl_utilities
