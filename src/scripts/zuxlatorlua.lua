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

function zuxlatorlua_setupEnv(name, registrationInfo)
  local info = cjson.decode(registrationInfo)
  zuxlatorlua_name = name
  if info.zuxlatorlua_path == nil then
    package.path = ""
  else
    -- Loaded only here: this library's own settings name no directories.
    package.path = require("zuxlatorlua_searchpath")(name, info.zuxlatorlua_path)
  end
  -- No compiled modules: only what is preloaded or already open.
  package.cpath = ""
  zuxlatorlua_xlator = require(info.zuxlatorlua_xlator)
  if info.zuxlatorlua_settings ~= nil then
    zuxlatorlua_settings = info.zuxlatorlua_settings
  end
end
