#pragma once

#include <tooljobbase.h>

// Reads every contact of every address book for contact_upcoming_birthdays and lists those
// whose next birthday lies within the look-ahead, one line each, earliest first:
// "yyyy-MM-dd: <name> (turns <age>)".
class UpcomingBirthdaysToolJob : public ToolJobBase
{
    Q_OBJECT
public:
    explicit UpcomingBirthdaysToolJob(QObject *parent);
    ~UpcomingBirthdaysToolJob() override;

    // How many days after today the window ends (default 30); today is always in it.
    void setDays(int days);

protected:
    bool canStart() override;
    QString invalidArgumentsText() const override;
    void doStart() override;

private:
    int mDays = 30;
};
