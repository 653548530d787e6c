// SPDX-License-Identifier: MIT
#include "CheckUp.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

using Change = void (*)(CheckUp &);
Q_DECLARE_METATYPE(Change)

class CheckUpTest : public QObject
{
    Q_OBJECT

    /// Of a machine on which all is well.
    static CheckUp healthy()
    {
        CheckUp checkUp;
        checkUp.store = true;
        checkUp.clipboardMeans = u"X11."_s;
        checkUp.tray = TrayKind::statusNotifier;
        checkUp.secretService = SecretServiceState::unlocked;
        return checkUp;
    }

private Q_SLOTS:
    void findsTheOneProblem_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("problem");
        const auto row = [](const char *name, Change change, const char *problem) {
            QTest::newRow(name) << change << QString::fromLatin1(problem);
        };
        row(
            "all is well", [](CheckUp &) {}, "");
        row(
            "no store yet", [](CheckUp &c) { c.store = false; }, "");
        row(
            "damaged store",
            [](CheckUp &c) {
                c.store = Unexpected{StoreError{StoreError::Kind::damaged, {}}};
            },
            "store");
        row(
            "hanging disk", [](CheckUp &c) { c.store.reset(); }, "store");
        row(
            "limited clipboard", [](CheckUp &c) { c.clipboardLimitation = u"Not all."_s; },
            "clipboard");
        row(
            "older tray", [](CheckUp &c) { c.tray = TrayKind::embedding; }, "");
        row(
            "no tray", [](CheckUp &c) { c.tray = TrayKind::none; }, "tray");
        row(
            "hanging tray", [](CheckUp &c) { c.tray.reset(); }, "tray");
        row(
            "no keyring", [](CheckUp &c) { c.secretService = SecretServiceState::absent; },
            "secret service");
        row(
            "locked", [](CheckUp &c) { c.secretService = SecretServiceState::locked; }, "");
        row(
            "locked, but mail is due",
            [](CheckUp &c) {
                c.secretService = SecretServiceState::locked;
                c.sendsMail = true;
            },
            "secret service");
        row(
            "hanging keyring", [](CheckUp &c) { c.secretService.reset(); }, "secret service");
        row(
            "login item gone", [](CheckUp &c) { c.wantsLogin = true; }, "login item");
        row(
            "login item left", [](CheckUp &c) { c.isLoginItem = true; }, "login item");
        row(
            "login item", [](CheckUp &c) { c.isLoginItem = c.wantsLogin = true; }, "");
        row(
            "proxy", [](CheckUp &c) { c.environment.insert(u"http_proxy"_s, u"proxy:3128"_s); },
            "");
        row(
            "no such proxy", [](CheckUp &c) { c.environment.insert(u"ALL_PROXY"_s, u"x://y"_s); },
            "network proxy");
    }
    void findsTheOneProblem()
    {
        QFETCH(Change, change);
        QFETCH(QString, problem);
        CheckUp checkUp = healthy();
        change(checkUp);
        QStringList problems;
        for (const Finding &finding : findings(checkUp)) {
            QVERIFY(!finding.text.isEmpty());
            if (!finding.isWell)
                problems.append(finding.name);
        }
        QCOMPARE(problems.join(u", "), problem);
    }

    /// Programs read them.
    void keepsItsNames()
    {
        QStringList names;
        for (const Finding &finding : findings(healthy()))
            names.append(finding.name);
        QCOMPARE(names.join(u", "),
                 u"store, clipboard, tray, secret service, login item, network proxy, versions"_s);
    }

    void tellsNoPassword()
    {
        for (const auto &value : {u"http://me:secret@proxy.example:3128/"_s, u"me:secret@:x"_s}) {
            CheckUp checkUp = healthy();
            checkUp.environment.insert(u"https_proxy"_s, value);
            for (const Finding &finding : findings(checkUp))
                QVERIFY(!finding.text.contains(u"secret@") && !finding.text.contains(u"me:"));
        }
    }
};

QTEST_GUILESS_MAIN(CheckUpTest)
#include "CheckUpTest.moc"
