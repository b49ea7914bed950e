-- SPDX-License-Identifier: MIT
-- JSON for the set-up script, over lua-cjson.
local cjson = require("cjson")

local json = {}

function json.decode(text)
  return cjson.decode(text)
end

function json.encode(value)
  return cjson.encode(value)
end

return json
