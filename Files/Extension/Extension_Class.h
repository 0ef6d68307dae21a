#pragma once
// Extension packages as the game data file declares them: a package holds library files, a file
// names its initialisation and finalisation functions and holds the functions scripts call.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CExtensionPackage;

constexpr int32_t kExtensionArgumentTypes = 16;
constexpr int32_t kExtensionTypeReal = 0;
constexpr int32_t kExtensionTypeString = 1;
constexpr int32_t kExtensionConventionCdecl = 12;

class CExtensionFunction {
public:
    // Types past the 16th read as 2 (neither real nor string); writing one there is ignored.
    int32_t ArgumentType(int32_t index) const;
    void SetArgumentType(int32_t index, int32_t type);

    std::string name;          // script-visible
    std::string externalName;  // the symbol the library exports
    int32_t convention = 0;    // 12: cdecl
    int32_t id = 0;
    int32_t argumentCount = -1;
    int32_t argumentTypes[kExtensionArgumentTypes] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    int32_t resultType = 2;  // 1: string, anything else real
    CExtensionPackage* package = nullptr;
};

class CExtensionConstant {
public:
    std::string name;
    std::string value;  // kept; only the name is registered
};

class CExtensionFile {
public:
    void SetFunctionCount(int32_t count);

    std::string fileName;
    int32_t kind = 0;
    std::string initFunction;
    std::string finalFunction;
    std::vector<std::unique_ptr<CExtensionFunction>> functions;
    std::vector<std::unique_ptr<CExtensionConstant>> constants;
};

class CExtensionPackage {
public:
    CExtensionPackage();
    void SetFileCount(int32_t count);

    std::string name;
    std::string text2;
    std::string text3;
    std::vector<std::unique_ptr<CExtensionFile>> files;
};
