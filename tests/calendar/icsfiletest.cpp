/*
 * Runs a bare QObject as a test, without a GUI.
 */
#include <QTest>
QTEST_GUILESS_MAIN(QObject)
