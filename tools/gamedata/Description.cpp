/*
 * Reads typed values out of a json-c tree and turns every mismatch into a BuildError that names
 * the place in the description. The typed readers fetch their values through Take, which records
 * the key as read; Finish then compares that record with the keys present. Child objects extend
 * the parent's path and share its reference list, but each keeps its own record of keys, so each
 * needs its own Finish. Indices into other tables are only noted here, since the tables they point
 * into may not exist yet.
 */
#include "tools/gamedata/Description.h"

#include <json-c/json.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "tools/gamedata/FormWriter.h"

namespace {

// json-c parses 3.0 as a double, so a number written with a decimal point is not a whole number
// here.
bool IsInteger(json_object* value) { return json_object_is_type(value, json_type_int); }

bool IsNumber(json_object* value) {
    return json_object_is_type(value, json_type_int) || json_object_is_type(value, json_type_double);
}

}  // namespace

// Signed and unsigned 32-bit values are both accepted, so -1 and 4294967295 give the same word,
// 0xFFFFFFFF.
uint32_t Desc_Word(json_object* value, const std::string& where) {
    if (IsInteger(value)) {
        int64_t number = json_object_get_int64(value);
        if (number < INT32_MIN || number > UINT32_MAX)
            throw BuildError(where + ": " + std::to_string(number) + " does not fit in 32 bits");
        return static_cast<uint32_t>(number);
    }
    if (json_object_is_type(value, json_type_string)) {
        const char* text = json_object_get_string(value);
        char* end = nullptr;
        // strtoull sets errno on overflow but doesn't clear it on success, so an old value would
        // make a good number look bad.
        errno = 0;
        // Base 0 takes the base from the prefix: "0xFF0000" is 16711680 and "010" is 8. The checks
        // below refuse an empty text, trailing characters and values above 32 bits.
        unsigned long long number = std::strtoull(text, &end, 0);
        if (*text != '\0' && *end == '\0' && errno == 0 && number <= UINT32_MAX) return static_cast<uint32_t>(number);
        throw BuildError(where + ": \"" + text + "\" is not a 32-bit number");
    }
    throw BuildError(where + ": expected a number");
}

// The object is borrowed, not counted, so the JSON tree must outlive this reader and the children
// made from it. The path is set before the body runs, so Fail can already use it.
DescObject::DescObject(json_object* object, std::string path, IndexReferences* references)
    : m_object(object), m_path(std::move(path)), m_references(references) {
    if (!json_object_is_type(object, json_type_object)) Fail("expected an object");
}

void DescObject::Fail(const std::string& message) const { throw BuildError(m_path + ": " + message); }

// Looks without marking the key as read, so a key that is only tested here is still reported by
// Finish. A key whose value is JSON null counts as present.
bool DescObject::Has(const char* key) const {
    json_object* value = nullptr;
    return json_object_object_get_ex(m_object, key, &value);
}

// json-c represents JSON null as a null pointer, so the callers treat such a value like an absent
// key. It is still recorded as read, and Finish accepts it.
json_object* DescObject::Take(const char* key) {
    json_object* value = nullptr;
    if (!json_object_object_get_ex(m_object, key, &value)) return nullptr;
    m_read.emplace_back(key);
    return value;
}

json_object* DescObject::TakeArray(const char* key) {
    json_object* value = Take(key);
    if (value && !json_object_is_type(value, json_type_array)) Fail(std::string("\"") + key + "\" must be an array");
    return value;
}

int64_t DescObject::Int(const char* key, int64_t fallback) {
    json_object* value = Take(key);
    if (!value) return fallback;
    if (!IsInteger(value)) Fail(std::string("\"") + key + "\" must be a whole number");
    return json_object_get_int64(value);
}

int64_t DescObject::RequiredInt(const char* key) {
    if (!Has(key)) Fail(std::string("\"") + key + "\" is required");
    return Int(key, 0);
}

// Adds the key to the path, so an error reads like "chunks[0] (GEN8).key: expected a number".
uint32_t DescObject::Word(const char* key, uint32_t fallback) {
    json_object* value = Take(key);
    return value ? Desc_Word(value, m_path + "." + key) : fallback;
}

double DescObject::Number(const char* key, double fallback) {
    json_object* value = Take(key);
    if (!value) return fallback;
    if (!IsNumber(value)) Fail(std::string("\"") + key + "\" must be a number");
    return json_object_get_double(value);
}

bool DescObject::Bool(const char* key, bool fallback) {
    json_object* value = Take(key);
    if (!value) return fallback;
    if (!json_object_is_type(value, json_type_boolean)) Fail(std::string("\"") + key + "\" must be true or false");
    return json_object_get_boolean(value);
}

std::string DescObject::String(const char* key, const std::string& fallback) {
    json_object* value = Take(key);
    if (!value) return fallback;
    if (!json_object_is_type(value, json_type_string)) Fail(std::string("\"") + key + "\" must be a text");
    return json_object_get_string(value);
}

std::string DescObject::RequiredString(const char* key) {
    if (!Has(key)) Fail(std::string("\"") + key + "\" is required");
    return String(key, "");
}

std::optional<std::string> DescObject::OptionalString(const char* key) {
    json_object* value = Take(key);
    if (!value) return std::nullopt;
    if (!json_object_is_type(value, json_type_string)) Fail(std::string("\"") + key + "\" must be a text or null");
    return std::string(json_object_get_string(value));
}

std::vector<int64_t> DescObject::Ints(const char* key) {
    std::vector<int64_t> out;
    json_object* array = TakeArray(key);
    if (!array) return out;
    for (size_t i = 0; i < json_object_array_length(array); ++i) {
        json_object* element = json_object_array_get_idx(array, i);
        if (!IsInteger(element)) Fail(std::string("\"") + key + "\" must hold whole numbers");
        out.push_back(json_object_get_int64(element));
    }
    return out;
}

std::vector<uint32_t> DescObject::Words(const char* key) {
    std::vector<uint32_t> out;
    json_object* array = TakeArray(key);
    if (!array) return out;
    for (size_t i = 0; i < json_object_array_length(array); ++i) {
        out.push_back(
            Desc_Word(json_object_array_get_idx(array, i), m_path + "." + key + "[" + std::to_string(i) + "]"));
    }
    return out;
}

std::vector<std::string> DescObject::Strings(const char* key) {
    std::vector<std::string> out;
    // OptionalStrings does the type checks; what is left to refuse here is a hole, which a plain
    // list of texts can't express.
    for (auto& text : OptionalStrings(key)) {
        if (!text) Fail(std::string("\"") + key + "\" must hold texts");
        out.push_back(*text);
    }
    return out;
}

std::vector<std::optional<std::string>> DescObject::OptionalStrings(const char* key) {
    std::vector<std::optional<std::string>> out;
    json_object* array = TakeArray(key);
    if (!array) return out;
    for (size_t i = 0; i < json_object_array_length(array); ++i) {
        json_object* element = json_object_array_get_idx(array, i);
        if (element == nullptr) {
            // A null element becomes an empty optional rather than being dropped, so the later
            // elements keep their index.
            out.emplace_back();
        } else if (json_object_is_type(element, json_type_string)) {
            out.emplace_back(json_object_get_string(element));
        } else {
            Fail(std::string("\"") + key + "\" must hold texts");
        }
    }
    return out;
}

std::vector<std::optional<DescObject>> DescObject::Objects(const char* key) {
    std::vector<std::optional<DescObject>> out;
    json_object* array = TakeArray(key);
    if (!array) return out;
    for (size_t i = 0; i < json_object_array_length(array); ++i) {
        json_object* element = json_object_array_get_idx(array, i);
        if (element == nullptr) {
            out.emplace_back();
        } else {
            // The element number goes into the path, and the shared reference list lets indices
            // read deep inside be checked with all the others.
            out.emplace_back(DescObject(element, m_path + "." + key + "[" + std::to_string(i) + "]", m_references));
        }
    }
    return out;
}

std::optional<DescObject> DescObject::Object(const char* key) {
    json_object* value = Take(key);
    if (!value) return std::nullopt;
    return DescObject(value, m_path + "." + key, m_references);
}

// Without a reference list the index is still returned to the caller; it just isn't recorded for
// checking.
void DescObject::Note(IndexTable table, int64_t index, const std::string& place) {
    if (m_references) m_references->push_back(IndexReference{table, index, place});
}

int64_t DescObject::Index(const char* key, IndexTable table) {
    const int64_t index = Int(key, -1);
    // An absent key gives -1 and no note, because there is no index to check. A key that is
    // present is noted whatever its value.
    if (Has(key)) Note(table, index, m_path + "." + key);
    return index;
}

int64_t DescObject::RequiredIndex(const char* key, IndexTable table) {
    const int64_t index = RequiredInt(key);
    Note(table, index, m_path + "." + key);
    return index;
}

// Returns the label unchanged in every case, and notes an index only when the label is the prefix
// followed by one to nine digits. "TPAG#3" notes index 3; "TPAG#" or "TPAG#3a" is returned without
// a note.
std::string DescObject::PageEntry(const char* key) {
    const std::string label = String(key, "");
    const std::string prefix = "TPAG#";
    if (label.compare(0, prefix.size(), prefix) == 0 && label.size() > prefix.size() &&
        label.size() <= prefix.size() + 9 &&
        label.find_first_not_of("0123456789", prefix.size()) == std::string::npos) {
        Note(IndexTable::TexturePage, std::stoll(label.substr(prefix.size())), m_path + "." + key);
    }
    return label;
}

std::vector<int64_t> DescObject::Indices(const char* key, IndexTable table) {
    std::vector<int64_t> indices = Ints(key);
    for (size_t i = 0; i < indices.size(); ++i) {
        Note(table, indices[i], m_path + "." + key + "[" + std::to_string(i) + "]");
    }
    return indices;
}

// Call this after the last read: a key not yet asked for at this point counts as unknown. Only
// this object's own keys are checked, and the first unknown one ends the check.
void DescObject::Finish() const {
    json_object_object_foreach(m_object, key, value) {
        (void)value;
        if (std::find(m_read.begin(), m_read.end(), key) == m_read.end())
            Fail(std::string("unknown key \"") + key + "\"");
    }
}
