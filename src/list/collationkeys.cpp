/*
 * Turns texts into ICU sort keys laid end to end in one buffer, so that ordering two texts takes
 * an integer comparison and, on a tie, a strcmp. add() writes a key and records its start and
 * first eight bytes; append() joins another object's keys by shifting their starts; compareRest()
 * settles what the prefixes leave equal. When ICU opens no collator, the texts themselves are kept
 * under the same numbers and a QCollator compares them.
 */
#include "collationkeys.h"

#include <unicode/ucol.h>

#include <cstring>

namespace {

// As QCollator opens and sets its own collator, so that both order alike.
UCollator *openCollator(const QLocale &locale, bool numeric)
{
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = locale.bcp47Name().replace('-', '_').toLatin1();
    UCollator *collator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status))
        return nullptr;
    // ICU calls do nothing once status holds a failure, so one check after the four attributes is
    // enough.
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_DEFAULT_STRENGTH, &status);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, numeric ? UCOL_ON : UCOL_OFF, &status);
    ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status)) {
        ucol_close(collator);
        return nullptr;
    }
    return collator;
}

} // namespace

CollationKeys::CollationKeys(const QLocale &locale, bool numeric)
    : m_collator(openCollator(locale, numeric)), m_fallback(locale)
{
    m_fallback.setNumericMode(numeric);
}

CollationKeys::~CollationKeys()
{
    if (m_collator)
        ucol_close(m_collator);
}

CollationKeys::CollationKeys(CollationKeys &&other) noexcept
    : m_collator(other.m_collator), m_bytes(std::move(other.m_bytes)), m_offsets(std::move(other.m_offsets)),
      m_prefixes(std::move(other.m_prefixes)), m_texts(std::move(other.m_texts)),
      m_fallback(std::move(other.m_fallback))
{
    // Ownership moves with the pointer: left in place, both destructors would close the same
    // collator.
    other.m_collator = nullptr;
}

CollationKeys &CollationKeys::operator=(CollationKeys &&other) noexcept
{
    if (this != &other) {
        if (m_collator)
            ucol_close(m_collator);
        m_collator = other.m_collator;
        other.m_collator = nullptr;
        m_bytes = std::move(other.m_bytes);
        m_offsets = std::move(other.m_offsets);
        m_prefixes = std::move(other.m_prefixes);
        m_texts = std::move(other.m_texts);
        m_fallback = std::move(other.m_fallback);
    }
    return *this;
}

void CollationKeys::reserve(int count)
{
    m_offsets.reserve(size_t(count));
    m_prefixes.reserve(size_t(count));
}

int CollationKeys::add(const QString &text)
{
    const int number = size();
    if (!m_collator) {
        m_texts.push_back(text);
        // Zero prefixes make compare() tie and go on to the texts. size() counts the prefixes, so
        // one is needed here too.
        m_prefixes.push_back(0);
        m_offsets.push_back(0);
        return number;
    }
    const size_t start = m_bytes.size();
    // Most keys take less than this; a longer one is made again.
    size_t room = size_t(text.size()) * 3 + 16;
    m_bytes.resize(start + room);
    const auto *chars = reinterpret_cast<const UChar *>(text.utf16());
    int length = ucol_getSortKey(m_collator, chars, int(text.size()), m_bytes.data() + start, int(room));
    // ICU returns the length a key needs even when it did not fit, so the second call has exactly
    // enough room.
    if (length > int(room)) {
        room = size_t(length);
        m_bytes.resize(start + room);
        length = ucol_getSortKey(m_collator, chars, int(text.size()), m_bytes.data() + start, int(room));
    }
    if (length <= 0) {
        // Not expected of ICU: an empty key sorts first.
        m_bytes[start] = 0;
        length = 1;
    }
    m_bytes.resize(start + size_t(length));
    // A key of bytes 2A 2C 00 gives 0x2A2C000000000000: earlier bytes weigh more and missing ones
    // count as zero, so integer order is byte order.
    std::uint64_t prefix = 0;
    for (int i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < length ? m_bytes[start + size_t(i)] : 0u);
    m_offsets.push_back(std::int64_t(start));
    m_prefixes.push_back(prefix);
    return number;
}

void CollationKeys::append(const CollationKeys &other)
{
    // Taken before the bytes are added: with 40 bytes here, the other's key at 12 is found at 52.
    const std::int64_t shift = std::int64_t(m_bytes.size());
    m_bytes.insert(m_bytes.end(), other.m_bytes.begin(), other.m_bytes.end());
    for (const std::int64_t offset : other.m_offsets)
        m_offsets.push_back(offset + shift);
    m_prefixes.insert(m_prefixes.end(), other.m_prefixes.begin(), other.m_prefixes.end());
    m_texts.insert(m_texts.end(), other.m_texts.begin(), other.m_texts.end());
}

int CollationKeys::compareRest(int left, int right) const
{
    if (!m_collator)
        return m_fallback.compare(m_texts[size_t(left)], m_texts[size_t(right)]);
    // Equal first bytes: a key that ended in them ends the other too.
    const auto *a = reinterpret_cast<const char *>(m_bytes.data() + m_offsets[size_t(left)]);
    const auto *b = reinterpret_cast<const char *>(m_bytes.data() + m_offsets[size_t(right)]);
    // strcmp compares bytes as unsigned whatever the sign of char, as the order of sort keys
    // requires.
    return std::strcmp(a, b);
}
