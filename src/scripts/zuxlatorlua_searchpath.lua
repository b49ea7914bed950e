-- SPDX-License-Identifier: MIT
-- package.path from the ";"-separated directories of the zuxlatorlua_path
-- setting: each expanded, with slashes, ending in "/?.lua".
return function(name, directories)
  local pieces = {}
  for piece in string.gmatch(directories, "[^;]+") do
    local dir = string.gsub(zuxlatorluautils.expandPath(name, piece), "\\", "/")
    if string.sub(dir, -1) ~= "/" then
      dir = dir .. "/"
    end
    pieces[#pieces + 1] = dir .. "?.lua"
  end
  return table.concat(pieces, ";")
end

