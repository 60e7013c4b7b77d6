#pragma once

#include "replystrategy.h"

#include <corvel/corvelitem.h>

#include <QDBusMessage>
#include <QObject>
#include <QStringList>

#include <functional>

namespace Quillo
{
// The client's object on the session bus ("/Quillo", interface "org.veltra.quillo.quillo").
// Each method looks the item up in the store and answers once it knows: true when the window
// is open, false when the id names no mail. A store failure is a D-Bus error carrying the
// store's text, so that the caller can tell it from a missing mail.
//
// editMail opens any mail; a draft (a mail in an identity's Drafts folder or the store's
// default one) is then saved over itself, any other mail stays untouched and the composer
// saves a new draft.
class QuilloService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.veltra.quillo.quillo")
public:
    explicit QuilloService(QObject *parent = nullptr);

public Q_SLOTS:
    Q_SCRIPTABLE bool showMail(qlonglong id, const QDBusMessage &message);
    Q_SCRIPTABLE bool replyMailWithStrategy(qlonglong id, int strategy, const QDBusMessage &message);
    Q_SCRIPTABLE bool forwardMail(qlonglong id, bool asAttachment, const QDBusMessage &message);
    Q_SCRIPTABLE bool editMail(qlonglong id, const QDBusMessage &message);
    // The titles of the open viewer and composer windows.
    Q_SCRIPTABLE QStringList windowTitles() const;

private:
    // Fetches the mail and, when it is one, hands it to open(); answers the call.
    void withMail(qlonglong id, const QDBusMessage &message, std::function<void(const Corvel::Item &)> open);
};
} // namespace Quillo
