#pragma once

#include <toolbase.h>

#include <transport/transport.h>

// mail_create_transport: a new outgoing SMTP server account in the transport manager. A
// password given with a user name goes to the Secret Service only; the transport is added
// once it is stored there, so a call that fails leaves neither a transport nor a secret.
// Without a password the call answers at once.
class CreateTransportTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(CreateTransportTool)
public:
    McpProtocolTool definition() const override;

    // Adds a transport made by the manager's createTransport() and, when asked, makes it
    // the default one, in one change of the manager's file. Returns the call's answer: the
    // success text, or (with *failed true) why nothing was added.
    static QString addTransport(Transports::Transport transport, bool makeDefault, bool *failed);

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
