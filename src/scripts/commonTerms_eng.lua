-- SPDX-License-Identifier: MIT
-- English texts of the usage types and terms that error contexts name.
-- A key missing here is shown as its own text.
local usageTypes_eng = {}

-- One text, a line feed and then key = "text" for each key: a state that
-- loads this module makes one string of it, and a lookup makes only the
-- text asked for.
local terms = [[

kUsageTypeChannelName = "Channel Name"
kUsageTypeAttributeIdentifier = "Property"
kUsageTypeAttributeId = "Attribute Id"
kUsageTypeAffectedAttribute = "Affected attribute"
kUsageTypeConflictingAttr = "Conflicting Properties"
kUsageTypeConflictingProperty = "Conflicting Property"
kUsageTypeBadValue = "Bad Value"
kUsageTypeValue = "Value"
kUsageTypeFilePath = "File Path"
kUsageTypeSystemReason = "System Reason"
kUsageTypeLineNumber = "Line Number"
kUsageTypePositionInLine = "Position in Line"
kUsageTypePossibleKeywords = "Possible Keywords"
kUsageTypeBadToken = "Bad Token"
kUsageTypeBadKeyword = "Bad Keyword"
kUsageTypeDevice = "Device"
kAuxTermExplanationHeader = "Explanation: "
kAuxTermColonSpaceSeparator = ": "
kSidlInitialization = "Session Information shared memory not initialized properly."
kSidlInvalidResourceName = "Invalid resource name."
kSidlInvalidFileHandle = "Invalid file handle."
kSidlUsageTypeErrno = "Value of errno from system call."
kSidlUsageTypeReason = "Reason"
kSidlUsageTypeLockHolder = "Lock Holder"
kSidlUsageTypeWaitLimit = "Wait Limit"
kSidlUsageTypeWhatToDo = "What to Do"
kSidlMaxNumSessionsExceeded = "Maximum number of active sessions exceeded."
kSidlSharedMemMutex = "Error or timeout trying to access inter-process session information."
atat_kUsageTypeMinimumNumberOfElements = "Minimum number of elements"
atat_kUsageTypeMaximumNumberOfElements = "Maximum number of elements"
atat_kUsageTypeConfigurationListName = "Configuration List Name"
]]

-- The English text of key, or nil.
function usageTypes_eng.getString(key)
  if type(key) ~= "string" or string.find(key, "[^%w_]") then
    return nil
  end
  return zuxlatorluautils.textBetween(terms, "\n" .. key .. ' = "', '"\n')
end

return usageTypes_eng
