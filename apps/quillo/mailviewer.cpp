/*
 * Builds a window for one mail entirely in the constructor: header rows on top, then the text, the
 * attachments if there are any, and a Close button. The item must already carry its mail as
 * payload, because it is read right there. Only the item's id is kept afterwards, so the window
 * does not follow later changes to the mail.
 */
#include "mailviewer.h"

#include <mime/mimemessage.h>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Quillo
{
namespace
{
QLabel *headerLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Addresses and subjects are what people copy out of a mail.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // By default a label guesses its format and would render a subject such as "<b>Hi</b>" as
    // markup; plain text shows it as written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}
} // namespace

// The Qt::Window flag makes this a window of its own even when a parent is given.
MailViewer::MailViewer(const Corvel::Item &item, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , mItemId(item.id())
{
    // Closing deletes the object, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    const Mime::Message message = item.payload<Mime::Message>();
    const QString subject = message.subject();
    setWindowTitle(subject.isEmpty() ? tr("(no subject)") : subject);

    auto *layout = new QVBoxLayout(this);
    auto *headers = new QFormLayout;
    // Fields without a value get no row.
    const auto addHeader = [&](const QString &label, const QString &value) {
        if (!value.isEmpty()) {
            headers->addRow(label, headerLabel(value, this));
        }
    };
    addHeader(tr("From:"), Mime::prettyAddresses(message.from()));
    addHeader(tr("To:"), Mime::prettyAddresses(message.to()));
    addHeader(tr("Cc:"), Mime::prettyAddresses(message.cc()));
    const QDateTime date = message.date();
    if (date.isValid()) {
        addHeader(tr("Date:"), QLocale().toString(date.toLocalTime(), QLocale::LongFormat));
    }
    addHeader(tr("Subject:"), subject);
    layout->addLayout(headers);

    auto *body = new QPlainTextEdit(this);
    body->setObjectName(u"body"_s);
    body->setReadOnly(true);
    body->setPlainText(message.bodyText());
    // The stretch factor gives the text the spare height when the window grows.
    layout->addWidget(body, 1);

    const QList<Mime::Attachment> attachments = message.attachments();
    if (!attachments.isEmpty()) {
        layout->addWidget(new QLabel(tr("Attachments:"), this));
        auto *list = new QListWidget(this);
        list->setObjectName(u"attachments"_s);
        for (const Mime::Attachment &attachment : attachments) {
            const QString name = attachment.fileName.isEmpty() ? tr("(unnamed)") : attachment.fileName;
            list->addItem(tr("%1 (%2, %3)")
                              .arg(name, QString::fromLatin1(attachment.mimeType),
                                   QLocale().formattedDataSize(attachment.data.size())));
        }
        // Room for at most four rows plus the frame; further ones scroll. With 18 pixel rows, a 1
        // pixel frame and six attachments that is 18 * 4 + 2 = 74. The row height is taken from
        // the first entry, so the list must be filled before this.
        list->setMaximumHeight(list->sizeHintForRow(0) * std::min<int>(attachments.size(), 4) + 2 * list->frameWidth());
        layout->addWidget(list);
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // A Close button has the reject role, so pressing it emits rejected().
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    layout->addWidget(buttons);
    resize(640, 520);
}
} // namespace Quillo
