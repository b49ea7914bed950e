-- SPDX-License-Identifier: MIT
-- Environment set-up of a scripted translator state: the translator's
-- globals, the message handler of every protected call, and the settings.
-- cjson itself: the json module is there for scripts that require it.
local cjson = require("cjson")
-- stdint opens when a script first uses it.
require("zuxlatorluautils")

zuxlatorlua_name = nil
zuxlatorlua_xlator = nil
zuxlatorlua_settings = {}

function zuxlatorlua_errHandler(err)
  return tostring(err) .. "\n" .. debug.traceback()
end

-- package.path from the ";"-separated directories of zuxlatorlua_path.
local function searchPath(name, directories)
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

function zuxlatorlua_setupEnv(name, registrationInfo)
  local info = cjson.decode(registrationInfo)
  zuxlatorlua_name = name
  if info.zuxlatorlua_path == nil then
    package.path = ""
  else
    package.path = searchPath(name, info.zuxlatorlua_path)
  end
  -- No compiled modules: only what is preloaded or already open.
  package.cpath = ""
  zuxlatorlua_xlator = require(info.zuxlatorlua_xlator)
  if info.zuxlatorlua_settings ~= nil then
    zuxlatorlua_settings = info.zuxlatorlua_settings
  end
end
