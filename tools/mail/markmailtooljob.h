#pragma once

#include <tooljobbase.h>

#include <corvel/corvelitem.h>

#include <optional>

// Reads the mail's flags (not its payload), sets or clears Seen and Flagged, and stores
// the flags alone, so that the stored message keeps its bytes.
class MarkMailToolJob : public ToolJobBase
{
    Q_OBJECT
public:
    explicit MarkMailToolJob(QObject *parent);
    ~MarkMailToolJob() override;

    void setItemId(Corvel::Item::Id id);
    // Set (true) or clear (false) Seen; empty leaves it as it is.
    void setRead(std::optional<bool> read);
    // Set (true) or clear (false) Flagged; empty leaves it as it is.
    void setImportant(std::optional<bool> important);

protected:
    bool canStart() override;
    QString invalidArgumentsText() const override;
    void doStart() override;

private:
    Corvel::Item::Id mItemId = -1;
    std::optional<bool> mRead;
    std::optional<bool> mImportant;
};
