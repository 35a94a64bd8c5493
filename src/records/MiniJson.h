// A small JSON reader and string quoting for the online boards' answers.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace records {

class JsonValue {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isObject() const { return type_ == Type::Object; }
    bool isArray() const { return type_ == Type::Array; }
    // Members and elements; a missing one is null.
    const JsonValue& operator[](const std::string& key) const;
    const JsonValue& at(size_t i) const;
    size_t size() const { return type_ == Type::Array ? items_.size() : 0; }
    const std::map<std::string, JsonValue>& members() const { return members_; }

    double number(double def = 0) const { return type_ == Type::Number ? number_ : def; }
    long long integer(long long def = 0) const;
    // A string as is, a number in its shortest integer form, else def.
    std::string text(const std::string& def = "") const;
    bool boolean(bool def = false) const { return type_ == Type::Bool ? bool_ : def; }

    // Null for anything that is not one whole JSON text (nesting is bounded).
    static std::optional<JsonValue> parse(const std::string& text);

private:
    friend class JsonParser;
    Type type_ = Type::Null;
    bool bool_ = false;
    double number_ = 0;
    std::string string_;
    std::vector<JsonValue> items_;
    std::map<std::string, JsonValue> members_;
};

// s as a JSON string literal, quotes included.
std::string jsonQuote(const std::string& s);

}  // namespace records
