#pragma once

// net/orvixlink/core (library zantu_orvixlink_core): the networking library's
// building blocks that need no handle: JSON, device keys, the serial task
// worker, trust anchors and the connection diagnostic. OpenSSL and libcurl
// only; no framework. Each type says which threads may use it.
//
// json::Value is the library's one JSON type: a tagged value with value
// semantics, a compact writer with a fixed number form and a strict parser
// (1 MiB, 17 levels) that turns every error into null. Numbers are read and
// written in the C locale whatever locale the process runs in. One thread at a
// time per value.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tamzo::orvixlink::json
{
class Value
{
public:
    enum class Kind : int32_t
    {
        null = 0,
        boolean = 1,
        number = 2,
        string = 3,
        array = 4,
        object = 5
    };

    Value() = default;
    Value (bool b) : kind (Kind::boolean), flag (b) {}
    Value (double x) : kind (Kind::number), number (x) {}
    Value (int x) : kind (Kind::number), number (x) {}
    Value (int64_t x) : kind (Kind::number), number ((double) x) {}
    Value (std::string s) : kind (Kind::string), text (std::move (s)) {}
    Value (const char* s) : kind (Kind::string), text (s != nullptr ? s : "") {}

    static Value makeArray();
    static Value makeObject();

    bool isNull() const { return kind == Kind::null; }
    bool isObject() const { return kind == Kind::object; }
    bool isArray() const { return kind == Kind::array; }

    /** The member under key, inserted as null when absent; for values whose kind is object. */
    Value& operator[] (const std::string& key) { return members[key]; }
    /** The member under key, or the shared null (the value is not an object or lacks the key). */
    const Value& get (const std::string& key) const;
    /** Appends an element; for values whose kind is array. */
    void push (Value v) { items.push_back (std::move (v)); }

    std::string stringOr (const std::string& fallback) const;
    double numberOr (double fallback) const;
    /** Truncated toward zero; a number outside the 32-bit range (or not finite) gives fallback. */
    int32_t intOr (int32_t fallback) const;
    bool boolOr (bool fallback) const;

    /** The compact text: no white space, members in key order, NaN and infinities as null. */
    std::string write() const;
    void writeTo (std::string& out) const;

    bool operator== (const Value& other) const;

    Kind kind = Kind::null;
    bool flag = false;
    double number = 0.0;
    std::string text;
    std::vector<Value> items;
    std::map<std::string, Value> members;
};

/** The program-wide null that lookups return; never written through. */
const Value& sharedNull();

/** Parses a whole text (at most 1048576 bytes, at most 17 nested containers); null on any fault. */
Value parse (std::string_view text);
} // namespace tamzo::orvixlink::json
