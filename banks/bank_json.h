// The bank loader's own JSON reader. Unlike the forward-only document readers
// of the formats folder it builds a tree, because bank documents are visited
// out of order (the manifest's lists are walked several times). Object members
// are kept in ascending byte order of their keys; a repeated key keeps its last
// value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velto {

enum class JsonType : std::uint8_t { kNull = 0, kBool = 1, kNumber = 2, kString = 3, kArray = 4, kObject = 5 };

struct JsonValue {
    JsonType type = JsonType::kNull;
    bool boolean = false;
    double number = 0.0;
    std::string string;
    std::vector<JsonValue> array;
    std::map<std::string, JsonValue> object;

    bool isObject() const { return type == JsonType::kObject; }
    bool isArray() const { return type == JsonType::kArray; }
    bool isString() const { return type == JsonType::kString; }
    bool isNumber() const { return type == JsonType::kNumber; }
    bool isBool() const { return type == JsonType::kBool; }
    bool isNull() const { return type == JsonType::kNull; }

    // The member `key` of an object, or null when absent or not an object.
    const JsonValue* find(const std::string& key) const;
};

// Containers may nest this many levels around a value; deeper fails.
inline constexpr int kBankJsonMaxDepth = 32;

// One JSON value followed only by whitespace (space, tab, line feed, carriage
// return). On false `value` is unspecified.
bool parseJsonDocument(const std::vector<std::uint8_t>& bytes, JsonValue& value);
bool parseJsonDocument(const char* text, std::size_t length, JsonValue& value);

}  // namespace velto
