// Draws the mail client's viewer and a reply composer for a sample mail into PNG files, for
// documentation: quillo-screenshot <folder>   (writes viewer.png and composer.png)

#include "mailcomposer.h"
#include "mailviewer.h"

#include <mime/mimemessage.h>
#include <mime/mimemessagebuilder.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTextStream>
#include <QTimeZone>

#include <cstdio>

using namespace Qt::StringLiterals;

// Builds one sample mail in memory and hands the same bytes to the viewer, as an item, and to the
// reply template, whose draft fills the composer. Both windows are then shown and grabbed into the
// folder. The exit status is 2 for wrong arguments, 1 when the folder or a picture cannot be
// written, and 0 otherwise.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // The list starts with the program's name, so two entries mean exactly one folder. It is read
    // after QApplication has taken out the options it handles itself, such as -platform.
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: quillo-screenshot <folder>\n";
        return 2;
    }
    const QDir folder(arguments.at(1));
    // mkpath(".") makes the folder itself with its missing parents, and also succeeds when it is
    // already there.
    if (!folder.mkpath(u"."_s)) {
        QTextStream(stderr) << "cannot make " << arguments.at(1) << '\n';
        return 1;
    }
    const QByteArray raw =
        Mime::MessageBuilder()
            .setFrom(u"Ann Example <ann@example.org>"_s)
            .setTo(u"Me <me@example.org>, Bob <bob@example.org>"_s)
            .setCc(u"carol@example.org"_s)
            .setSubject(u"Plans for the spring release"_s)
            .setDate(QDateTime(QDate(2025, 3, 3), QTime(10, 15), QTimeZone(3600)))
            .setMessageId("plans@example.org")
            .setBody(u"Hello all,\n\nthe draft schedule is attached; the figures are in the sheet.\n"
                     "Could you look at it before Friday?\n\nThanks,\nAnn\n"_s)
            .addAttachment({u"schedule.pdf"_s, "application/pdf", QByteArray(48213, 'x')})
            .addAttachment({u"figures.ods"_s, "application/vnd.oasis.opendocument.spreadsheet", QByteArray(9120, 'y')})
            .build()
            .toBytes();
    Corvel::Item item(QString::fromLatin1(Mime::Message::mimeType()));
    item.setId(42);
    item.setPayloadData(raw);

    Quillo::SenderIdentity identity;
    identity.uoid = 1;
    identity.name = u"Personal"_s;
    identity.fullName = u"Me"_s;
    identity.address = u"me@example.org"_s;
    const Quillo::Draft draft =
        Quillo::MailTemplates::reply(Mime::Message::fromBytes(raw), Quillo::ReplyStrategy::All, identity.addresses());

    auto *viewer = new Quillo::MailViewer(item);
    auto *composer = new Quillo::MailComposer(draft, {identity}, u"Reply: %1"_s.arg(draft.subject));
    viewer->show();
    composer->show();
    int status = 0;
    for (const auto &[window, name] :
         {std::pair<QWidget *, QString>{viewer, u"viewer.png"_s}, {composer, u"composer.png"_s}}) {
        // A picture that fails sets the status but does not keep the other from being written.
        if (!window->grab().save(folder.filePath(name))) {
            QTextStream(stderr) << "cannot write " << folder.filePath(name) << '\n';
            status = 1;
        }
    }
    // The windows have no parent and must go while the QApplication still lives.
    delete viewer;
    delete composer;
    return status;
}
