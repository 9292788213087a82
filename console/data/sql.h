#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <variant>

namespace velmora {

// Statement text. It can only be made from a string literal, so no value can
// ever be pasted into a statement: values go in as bound Params.
class Sql {
public:
    template <std::size_t N>
    consteval Sql(const char (&text)[N]) : text_(text) {}
    const char *text() const { return text_; }

private:
    const char *text_;
};

// One bound value: text (bound as TEXT) or a number (bound as INTEGER, for the
// automatic ID columns).
class Value {
public:
    Value(const QString &text) : value_(text) {}
    Value(const char *utf8) : value_(QString::fromUtf8(utf8)) {}
    Value(int number) : value_(static_cast<std::int64_t>(number)) {}
    Value(long number) : value_(static_cast<std::int64_t>(number)) {}
    Value(long long number) : value_(static_cast<std::int64_t>(number)) {}

    bool isText() const { return std::holds_alternative<QString>(value_); }
    const QString &text() const { return std::get<QString>(value_); }
    std::int64_t number() const { return std::get<std::int64_t>(value_); }

private:
    std::variant<QString, std::int64_t> value_;
};

using Params = std::initializer_list<Value>;

} // namespace velmora
