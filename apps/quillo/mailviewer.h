#pragma once

#include <corvel/corvelitem.h>

#include <QWidget>

namespace Quillo
{
// A read-only window showing one stored mail: its headers, its text (HTML reduced to text
// where the mail has no plain part) and the list of its attachments. Deletes itself when
// closed.
class MailViewer : public QWidget
{
    Q_OBJECT
public:
    explicit MailViewer(const Corvel::Item &item, QWidget *parent = nullptr);

    Corvel::Item::Id itemId() const { return mItemId; }

private:
    Corvel::Item::Id mItemId;
};
} // namespace Quillo
