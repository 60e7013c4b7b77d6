#pragma once

#include <tooljobbase.h>

#include <calendar/incidence.h>

#include <corvel/corvelcollection.h>

// Stores a new event, to-do or journal entry built by its tool: in the calendar collectionId
// names, or else in the first writable calendar that takes that kind of incidence.
class CreateIncidenceToolJob : public ToolJobBase
{
    Q_OBJECT
public:
    explicit CreateIncidenceToolJob(QObject *parent = nullptr);
    ~CreateIncidenceToolJob() override;

    void setIncidence(const Calendar::Incidence &incidence) { mIncidence = incidence; }
    // -1: the first writable calendar.
    void setCollectionId(qint64 id) { mCollectionId = id; }

protected:
    bool canStart() override;
    void doStart() override;
    QString invalidArgumentsText() const override;

private:
    void chooseCollection(const Corvel::Collection::List &collections);
    void createIn(const Corvel::Collection &collection);

    Calendar::Incidence mIncidence;
    qint64 mCollectionId = -1;
};
