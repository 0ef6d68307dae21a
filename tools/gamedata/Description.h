#pragma once
// Reading a JSON description: typed fields with defaults, and an error for every key that no
// reader asked for, so that a misspelt key never goes unnoticed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct json_object;

// The tables that indices in a description point into.
enum class IndexTable { Sprite, Object, Room, Code, TexturePage };

// An index the description gives and its place ("chunks[3] (OBJT).objects[2].sprite"), checked
// against the table it names once every chunk is written.
struct IndexReference {
    IndexTable table;
    int64_t index;
    std::string place;
};
using IndexReferences = std::vector<IndexReference>;

class DescObject {
public:
    // `path` names the object in error messages ("chunks[2] (GEN8)"). Indices read through Index,
    // RequiredIndex and Indices, here and in every object reached from this one, are noted in
    // `references` when it is given.
    DescObject(json_object* object, std::string path, IndexReferences* references = nullptr);

    const std::string& Path() const { return m_path; }
    // The same object under another name, with no key read yet.
    DescObject Renamed(std::string path) const { return DescObject(m_object, std::move(path), m_references); }
    bool Has(const char* key) const;

    int64_t Int(const char* key, int64_t fallback);
    int64_t RequiredInt(const char* key);
    // A 32-bit word: a number, or a text in C notation ("0xFF0000").
    uint32_t Word(const char* key, uint32_t fallback);
    double Number(const char* key, double fallback);
    bool Bool(const char* key, bool fallback);
    std::string String(const char* key, const std::string& fallback);
    std::string RequiredString(const char* key);
    // Null or absent gives nothing.
    std::optional<std::string> OptionalString(const char* key);

    std::vector<int64_t> Ints(const char* key);
    // An index into a table of the file: absent is -1 (none).
    int64_t Index(const char* key, IndexTable table);
    int64_t RequiredIndex(const char* key, IndexTable table);
    std::vector<int64_t> Indices(const char* key, IndexTable table);
    // A texture-page entry named by its label ("TPAG#3"); absent is empty (none). The entry's index
    // is checked as an index into the texture-page entries.
    std::string PageEntry(const char* key);
    std::vector<uint32_t> Words(const char* key);
    std::vector<std::string> Strings(const char* key);
    // Array elements that may be null (holes) or texts.
    std::vector<std::optional<std::string>> OptionalStrings(const char* key);
    // Array elements that are objects; null elements give nothing (holes).
    std::vector<std::optional<DescObject>> Objects(const char* key);
    std::optional<DescObject> Object(const char* key);

    // Throws for the first key that was never read.
    void Finish() const;

    [[noreturn]] void Fail(const std::string& message) const;

private:
    json_object* Take(const char* key);
    json_object* TakeArray(const char* key);

    void Note(IndexTable table, int64_t index, const std::string& place);

    json_object* m_object;
    std::string m_path;
    IndexReferences* m_references = nullptr;
    std::vector<std::string> m_read;
};

// A 32-bit word from a JSON value (number, or text in C notation); `where` names it for errors.
uint32_t Desc_Word(json_object* value, const std::string& where);
