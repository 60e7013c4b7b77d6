#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QStringList>

#include <initializer_list>
#include <optional>

// The words an argument accepts and the value each one stands for, in the order a schema
// lists them. The tool's definition takes words() for its enum property and execute()
// reads the argument through value(), so the two can never disagree.
//
//     static const ArgumentWords<Field> sFieldWords{{"subject"_L1, Field::Subject}, ...};
//     properties.insert(u"field"_s, schemaEnumProperty(sFieldWords.words(), ...));
//     const std::optional<Field> field = sFieldWords.value(word);
template<typename Enum> class ArgumentWords
{
public:
    struct Entry
    {
        QLatin1StringView word;
        Enum value;
    };

    ArgumentWords(std::initializer_list<Entry> entries)
        : mEntries(entries)
    { }

    QStringList words() const
    {
        QStringList list;
        list.reserve(mEntries.size());
        for (const Entry &entry : mEntries) {
            list.append(entry.word);
        }
        return list;
    }

    // The value of exactly this word: no trimming, no case folding.
    std::optional<Enum> value(const QString &word) const
    {
        for (const Entry &entry : mEntries) {
            if (word == entry.word) {
                return entry.value;
            }
        }
        return std::nullopt;
    }

private:
    QList<Entry> mEntries;
};
