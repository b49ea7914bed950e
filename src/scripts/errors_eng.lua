-- SPDX-License-Identifier: MIT
-- English status messages of zuVarnok's own codes.
local errors_eng = {}

-- One text, a line feed and then "[code] message" for each code: a state
-- that loads this module makes one string of it, and a lookup makes only
-- the message asked for. No message holds a line feed followed by "[",
-- and the last ends the text.
local messages = [[

[-250200] The session handle does not refer to a valid session.

Provide a valid session handle.
[-250201] The session handle is NULL.

Provide a valid session handle.
[-250202] The device index is out of the range of valid device indices for this session.
[-250203] The attribute ID does not refer to a valid ZU-VARNOK attribute, or the attribute contains a value that is the wrong datatype for this function call.

Refer to the documentation for the complete list of supported attributes and their datatypes.
[-250204] The attribute ID is not supported by the specified device.
[-250205] An output parameter is NULL. Provide a valid pointer as the output parameter.
[-250206] The driver parameter is NULL.
[-250207] Mismatched attribute type
[-250210] The requested device has not been registered with ZU-VARNOK.
[-250211] The requested device was not found in the system.

Use ZU-VARNOK or ZU-QUORIX to establish which devices are present.
[-250276] ZU-VARNOK was unable to open a registration file.
[-250275] No driver registration files were found.
[250212] The device numbering of this installation is full: every one of its slots holds an identity, so a device seen for the first time is listed with device number unknown (0xFFFFFFFF). Every other device keeps its number, and no number is given twice.]]

-- The message of code, or nil.
function errors_eng.getString(code)
  if type(code) ~= "number" then
    return nil
  end
  return zuxlatorluautils.textBetween(messages, "\n[" .. code .. "] ", "\n[")
end

return errors_eng
