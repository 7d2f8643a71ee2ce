/*
 * Turns a map of integer preferences into JSON text that carries its own checksum, and back. Both
 * directions get the checksum from checkOf, so a change to how it dumps the values would make
 * files already stored count as damaged. Decoding checks syntax, then shape, format number,
 * checksum and number ranges, and the first failure returns a result without values. The UTF-8
 * check and the quoting for log lines serve callers that handle keys.
 */
#include "platform/storage/pref_file.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/storage/check_hash.h"

namespace cr::storage {
namespace {

using nlohmann::json;

std::string checkOf(const json& values) {
    const std::uint64_t hash = checkHash(values.dump());
    // Sixteen digits and the terminating null. Leading zeros are kept because decoding compares
    // text: a hash of 0x2a gives 000000000000002a.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

DecodedPrefFile damaged(std::string problem) {
    DecodedPrefFile result;
    result.problem = std::move(problem);
    return result;
}

}  // namespace

std::string encodePrefFile(const PrefValues& values) {
    json valuesJson = json::object();
    for (const auto& [key, value] : values)
        valuesJson[key] = value;
    json file = {
        {"format", kPrefFileFormat}, {"values", valuesJson}, {"check", checkOf(valuesJson)}};
    // `replace` only matters if a caller broke the UTF-8 precondition; it never throws.
    return file.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

DecodedPrefFile decodePrefFile(std::string_view text) {
    // With exceptions off, bad syntax comes back as a discarded value instead of a throw.
    const json file = json::parse(text.begin(), text.end(), nullptr, false);
    if (file.is_discarded()) return damaged("not valid JSON: torn or garbled");
    if (!file.is_object()) return damaged("not a JSON object");

    const auto format = file.find("format");
    if (format == file.end() || !format->is_number_integer()) return damaged("no format number");
    if (*format != kPrefFileFormat) return damaged("unknown format " + format->dump());

    const auto values = file.find("values");
    if (values == file.end() || !values->is_object()) return damaged("no \"values\" object");

    const auto check = file.find("check");
    if (check == file.end() || !check->is_string()) return damaged("no checksum");
    // The hash covers the parsed values dumped again, not the file's bytes, so different spacing
    // still matches but a changed number does not.
    if (check->get_ref<const std::string&>() != checkOf(*values)) {
        return damaged("checksum mismatch");
    }

    DecodedPrefFile result;
    for (const auto& [key, value] : values->items()) {
        // The parser stores non-negative integers as unsigned and negative ones as signed, so each
        // kind has its own test. 2147483648 fails the first, -2147483648 passes the second, and
        // 1.0 is a float that fails both.
        const bool fits =
            (value.is_number_unsigned() &&
             value.get<std::uint64_t>() <= std::uint64_t{std::numeric_limits<int>::max()}) ||
            (value.is_number_integer() && !value.is_number_unsigned() &&
             value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
             value.get<std::int64_t>() <= std::numeric_limits<int>::max());
        if (!fits) return damaged("value of " + quotedForLog(key) + " is not a 32-bit integer");
        result.values.emplace(key, static_cast<int>(value.get<std::int64_t>()));
    }
    result.ok = true;
    return result;
}

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1Fu;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0Fu;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07u;
        } else {
            return false;
        }
        // i + extra is the index of the last byte needed: a two-byte lead at index 2 of a 3-byte
        // text needs index 3 and fails.
        if (i + extra >= text.size()) return false;  // sequence cut short
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Reject overlong forms, UTF-16 surrogates and values past U+10FFFF.
        static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        // extra picks the smallest code that needs that many bytes: C0 AF decodes to 0x2F, below
        // 0x80, and is refused.
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

std::string quotedForLog(std::string_view text) {
    // Invalid bytes become U+FFFD instead of throwing, so even a key refused for bad UTF-8 can be
    // logged.
    return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace cr::storage
