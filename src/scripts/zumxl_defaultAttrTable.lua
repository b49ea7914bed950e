-- SPDX-License-Identifier: MIT
-- The attribute table used when a driver brings none: it knows no attribute,
-- so attributes are shown by their hexadecimal identifier.
local zumxl_defaultAttrTable = {}

function zumxl_defaultAttrTable.getAttribute(id)
  return nil
end

return zumxl_defaultAttrTable
