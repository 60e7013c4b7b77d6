#pragma once

#include <tooljobbase.h>

#include <QString>

// Runs the store's contact search for contact_search and formats one block per contact:
// the display name, the detail lines asked for, and the item id.
class ContactSearchToolJob : public ToolJobBase
{
    Q_OBJECT
public:
    enum class ContactField {
        None = 0,
        Email = 1,
        Phone = 2,
        Location = 4,
        Birthday = 8,
        All = Email | Phone | Location | Birthday,
    };
    Q_DECLARE_FLAGS(ContactFields, ContactField)
    Q_FLAG(ContactFields)

    explicit ContactSearchToolJob(QObject *parent);
    ~ContactSearchToolJob() override;

    // The text to look for in names and e-mail addresses, already trimmed.
    void setSearchString(const QString &searchString);
    // Which detail lines each block gets (default: All).
    void setFields(ContactFields fields);

protected:
    bool canStart() override;
    QString invalidArgumentsText() const override;
    void doStart() override;

private:
    QString mSearchString;
    ContactFields mFields = ContactField::All;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ContactSearchToolJob::ContactFields)
