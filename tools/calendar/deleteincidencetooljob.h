#pragma once

#include <tooljobbase.h>

// Fetches the item to make sure it is a calendar incidence and to name it, then deletes it:
// the whole item, so a recurring incidence goes with all its occurrences and overrides.
class DeleteIncidenceToolJob : public ToolJobBase
{
    Q_OBJECT
public:
    explicit DeleteIncidenceToolJob(QObject *parent = nullptr);
    ~DeleteIncidenceToolJob() override;

    void setItemId(qint64 id) { mItemId = id; }

protected:
    bool canStart() override;
    void doStart() override;
    QString invalidArgumentsText() const override;

private:
    qint64 mItemId = -1;
};
