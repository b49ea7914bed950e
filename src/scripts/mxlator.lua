-- SPDX-License-Identifier: MIT
-- The translation module: the sentence of a status code, and the json1
-- document of an error context. Each request runs in a fresh state, so
-- what only some requests need (the language names, the terms) is
-- required where it is first used.
local mxlator = {}

mxlator.ThreeLetterLngStrings = { "eng", "fra", "deu", "jpn", "kor", "chs" }

local kUnsupportedFormat = -52029

local function threeLetter(lang)
  return mxlator.ThreeLetterLngStrings[lang + 1] or "zzz"
end

-- Whether require would find name: asked of its loaders as require asks
-- them, so a module that is nowhere (the driver brings no attribute table)
-- costs no raised error; anything unusual is left to require.
local function findable(name)
  if package.loaded[name] then
    return true
  end
  local loaders = package.loaders
  if type(loaders) ~= "table" then
    return true
  end
  local i = 1
  while true do
    local loader = rawget(loaders, i)
    if loader == nil then
      return false
    end
    local ok, found = pcall(loader, name)
    if not ok or type(found) == "function" then
      return true
    end
    i = i + 1
  end
end

-- Lookups fail softly: a missing module or file means "not found".
local function tryRequire(name)
  if not findable(name) then
    return nil
  end
  local ok, module = pcall(require, name)
  if ok then
    return module
  end
  return nil
end

local function tryLookup(lookup, ...)
  local ok, desc = pcall(lookup, ...)
  if ok then
    return desc
  end
  return nil
end

function mxlator.getStaticDesc(code, lang, ade)
  local utils = zuxlatorluautils
  local settings = zuxlatorlua_settings
  local sep = string.sub(package.config, 1, 1)
  local lang3 = threeLetter(lang)
  local standardErrDir = utils.expandPath(zuxlatorlua_name, settings.zuSharedErrorsDir)
  code = zumxl_unmapErrorCode(code)

  local messages = tryRequire("errors_" .. lang3)
  if messages == nil and lang3 ~= "eng" then
    messages = tryRequire("errors_eng")
  end
  local desc
  if messages ~= nil then
    desc = messages.getString(code)
  end

  if desc == nil and settings.MIErrorsDir ~= nil and settings.driverName ~= nil then
    local languageDir = require("zumxl_utilities").convertLangShortToLong(lang3)
    local base = utils.expandPath(zuxlatorlua_name, settings.MIErrorsDir) .. sep .. settings.driverName .. sep
    desc = tryLookup(utils.findErrorDescriptionFromDir, base .. languageDir, code)
    if desc == nil and languageDir ~= "English" then
      desc = tryLookup(utils.findErrorDescriptionFromDir, base .. "English", code)
    end
  end
  if desc == nil then
    desc = tryLookup(utils.findErrorDescriptionFromErrorsDir, standardErrDir, code, lang)
  end
  if desc == nil then
    desc = tryLookup(utils.findErrorDescriptionFromErrorsDir, standardErrDir, code, 0)
  end
  if desc == nil then
    desc = "Error description not found"
  end
  return utils.mbsToUtf8(lang, desc)
end

local attributeUsages = {
  kUsageTypeAttributeId = true,
  kUsageTypeAttributeIdentifier = true,
  kUsageTypeAffectedAttribute = true,
  kUsageTypeConflictingAttr = true,
  kUsageTypeConflictingProperty = true,
}

-- The driver's attribute table for lang3, else the English one, else the
-- empty default; the second result names a table that could not be loaded.
local function loadAttributeTable(driverName, lang3)
  local name = "zumxl_defaultAttrTable"
  if driverName ~= nil then
    name = driverName .. "_attributes_" .. lang3
  end
  local attrTable = tryRequire(name)
  if attrTable == nil and lang3 ~= "eng" and driverName ~= nil then
    name = driverName .. "_attributes_eng"
    attrTable = tryRequire(name)
  end
  if attrTable == nil then
    name = "zumxl_defaultAttrTable"
    attrTable = tryRequire(name)
  end
  if attrTable == nil then
    return nil, "Cannot load " .. name .. "\n"
  end
  return attrTable, ""
end

local function loadCommonTerms(lang3)
  local terms = tryRequire("commonTerms_" .. lang3)
  if terms == nil and lang3 ~= "eng" then
    terms = tryRequire("commonTerms_eng")
  end
  return terms
end

function mxlator.getDynamicDesc(errjson, lang, ade, format)
  if format ~= "json1" then
    return kUnsupportedFormat
  end
  local context = cjson.decode(errjson)
  local lang3 = threeLetter(lang)
  if lang3 == "zzz" then
    lang = 0
  end
  local settings = zuxlatorlua_settings
  local attrTable, internalError = loadAttributeTable(settings.driverName, lang3)
  local terms, termsLoaded = nil, false

  local function conv(s)
    return zuxlatorluautils.mbsToUtf8(lang, s)
  end
  local function label(s)
    if s == nil then
      return ""
    end
    if not termsLoaded then
      terms, termsLoaded = loadCommonTerms(lang3), true
    end
    return (terms ~= nil and terms.getString(s)) or s
  end
  local function attr(n)
    local id = string.format("%08X", n)
    local entry = attrTable ~= nil and attrTable.getAttribute(id) or nil
    if entry == nil then
      entry = { shortName = "0x" .. id, enums = {} }
    end
    return entry
  end
  -- A value or each element of an array value; an empty array shows no value,
  -- as cjson would encode it as an object.
  local function mapValue(value, one)
    if type(value) ~= "table" then
      return one(value)
    end
    local values = {}
    for i, v in ipairs(value) do
      values[i] = one(v)
    end
    if #values == 0 then
      return nil
    end
    return values
  end

  local function usageValue(entry)
    local value = entry.value
    local valueType = entry.value_type
    if value == nil then
      return nil
    end
    if type(valueType) ~= "table" then
      if attributeUsages[entry.usage] then
        return mapValue(value, function(v) return conv(tostring(attr(v).shortName)) end)
      end
      return mapValue(value, tostring)
    end
    if valueType.type == "enum" then
      local enums = attr(valueType.id).enums or {}
      return mapValue(value, function(v)
        local text = enums[tostring(v)]
        if text ~= nil then
          return conv(text)
        end
        return tostring(v)
      end)
    end
    return nil
  end

  local dynamic = {}
  local info = context.translator_info
  if type(info) == "table" and type(info.ordered_data) == "table" then
    for _, entry in ipairs(info.ordered_data) do
      local kind = type(entry) == "table" and entry.type or nil
      if kind == "usage" then
        dynamic[#dynamic + 1] = { type = "usage", key = conv(label(entry.usage)), value = usageValue(entry) }
      elseif kind == "elaboration" or kind == "header" then
        dynamic[#dynamic + 1] = { type = kind, value = conv(label(entry.usage)) }
      elseif kind == "empty" then
        dynamic[#dynamic + 1] = { type = "empty" }
      end
    end
  end

  -- The operating system's reason, where the failure has one: what a user
  -- acts on, so it is no debug line.
  local osError = context.internal_error
  if type(osError) == "table" and osError.api == "errno" and type(osError.string) == "string" then
    dynamic[#dynamic + 1] = { type = "usage", key = conv(label("kUsageTypeSystemReason")), value = conv(osError.string) }
  end

  local debugItems = {}
  local function addDebug(key, value)
    if value ~= nil then
      debugItems[#debugItems + 1] = { type = "usage", key = key, value = tostring(value) }
    end
  end
  addDebug("Component", context.component)
  addDebug("File", context.file)
  addDebug("Line", context.line)
  if internalError ~= "" then
    addDebug("internal_error_string", internalError)
  end

  context.translator_info = nil
  context.component = nil
  context.file = nil
  context.line = nil
  addDebug("rest_of_input_json", cjson.encode(context))

  return cjson.encode({ dynamic = dynamic, debug = debugItems })
end

return mxlator
