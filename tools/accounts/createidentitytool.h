#pragma once

#include <toolbase.h>

// mail_create_identity: a new mail identity in the identity manager, optionally sending
// through a given transport and made the default one. Answers at once, without a job.
class CreateIdentityTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(CreateIdentityTool)
public:
    McpProtocolTool definition() const override;

    // An address as a sender profile takes it: local part, "@", domain, and nothing else
    // (no display name, no angle brackets, no list).
    static bool isBareAddress(const QString &text);

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
