#pragma once

#include <QLoggingCategory>

// The program's one logging category; info and above are on by default.
Q_DECLARE_LOGGING_CATEGORY(CORVELMCPPROTOCOL_LOG)
