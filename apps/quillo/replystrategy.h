#pragma once

namespace Quillo
{
// Who a reply goes to; the values are those of the client's D-Bus interface.
enum class ReplyStrategy {
    Smart = 0, // the list for a list mail, the recipients again for one's own mail, else the author
    Author = 1, // only the author (its Reply-To when it asks for one)
    List = 2, // only the mailing list (the author when the mail came through none)
    All = 3, // the author and everybody the mail went to, oneself left out
};

// Whether the D-Bus value names a strategy.
constexpr bool isReplyStrategy(int value)
{
    return value >= int(ReplyStrategy::Smart) && value <= int(ReplyStrategy::All);
}
} // namespace Quillo
