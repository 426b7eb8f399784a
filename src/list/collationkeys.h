#ifndef COLLATIONKEYS_H
#define COLLATIONKEYS_H

#include <QCollator>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <vector>

struct UCollator;

// The collation keys of many texts, in the order of a QCollator of the same
// locale and numeric mode: the same ICU keys its sortKey() makes, kept in
// one buffer rather than two allocations each, with their first bytes as
// an integer so that most comparisons read nothing else. A column of
// 100,000 different texts is sorted and merged several times faster.
//
// One object belongs to one thread at a time.
class CollationKeys
{
public:
    explicit CollationKeys(const QLocale &locale, bool numeric = true);
    ~CollationKeys();
    CollationKeys(CollationKeys &&other) noexcept;
    CollationKeys &operator=(CollationKeys &&other) noexcept;
    CollationKeys(const CollationKeys &) = delete;
    CollationKeys &operator=(const CollationKeys &) = delete;

    // The text's key; its number is the count before it.
    int add(const QString &text);
    // The other's keys after these, numbered on.
    void append(const CollationKeys &other);
    int size() const { return int(m_prefixes.size()); }
    void reserve(int count);

    // <0, 0 or >0, as QCollator::compare() of the two texts.
    int compare(int left, int right) const
    {
        const std::uint64_t a = m_prefixes[size_t(left)];
        const std::uint64_t b = m_prefixes[size_t(right)];
        if (a != b)
            return a < b ? -1 : 1;
        return compareRest(left, right);
    }

private:
    int compareRest(int left, int right) const;

    UCollator *m_collator = nullptr;
    // Keys end with a zero byte and hold no other.
    std::vector<unsigned char> m_bytes;
    std::vector<std::int64_t> m_offsets;
    std::vector<std::uint64_t> m_prefixes; // first 8 bytes, big-endian, zero after the end
    // Without ICU's collator (a locale it cannot open): QCollator's own
    // comparison of the texts.
    std::vector<QString> m_texts;
    QCollator m_fallback;
};

#endif // COLLATIONKEYS_H
