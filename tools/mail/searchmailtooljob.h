#pragma once

#include <tooljobbase.h>

#include <QString>

// Runs the store's mail search for mail_search and formats one block per mail: the
// subject, the From, To, Cc and Date lines that the mail has, its folder and its item id;
// newest first.
class SearchMailToolJob : public ToolJobBase
{
    Q_OBJECT
public:
    // Where to look; the numeric values are the order of the argument words.
    enum class MailSearchField {
        All,
        Subject,
        From,
        To, // the To and Cc headers
        Body,
    };
    Q_ENUM(MailSearchField)

    explicit SearchMailToolJob(QObject *parent);
    ~SearchMailToolJob() override;

    // The text to look for, already trimmed.
    void setQuery(const QString &query);
    // Default: All.
    void setField(MailSearchField field);
    // The largest number of mails listed (default 20).
    void setLimit(int limit);

protected:
    bool canStart() override;
    QString invalidArgumentsText() const override;
    void doStart() override;

private:
    QString mQuery;
    MailSearchField mField = MailSearchField::All;
    int mLimit = 20;
};
