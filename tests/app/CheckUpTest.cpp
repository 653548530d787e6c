// SPDX-License-Identifier: MIT
#include "CheckUp.h"

#include "Rows.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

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
    void findsTheOneProblem()
    {
        const Rows<void (*)(CheckUp &), QString> rows{
            {"all is well", [](CheckUp &) {}, u""_s},
            {"no store yet", [](CheckUp &c) { c.store = false; }, u""_s},
            {"damaged store",
             [](CheckUp &c) {
                 c.store = Unexpected{StoreError{StoreError::Kind::damaged, {}}};
             },
             u"store"_s},
            {"hanging disk", [](CheckUp &c) { c.store.reset(); }, u"store"_s},
            {"limited clipboard", [](CheckUp &c) { c.clipboardLimitation = u"Not all."_s; },
             u"clipboard"_s},
            {"older tray", [](CheckUp &c) { c.tray = TrayKind::embedding; }, u""_s},
            {"no tray", [](CheckUp &c) { c.tray = TrayKind::none; }, u"tray"_s},
            {"hanging tray", [](CheckUp &c) { c.tray.reset(); }, u"tray"_s},
            {"no keyring", [](CheckUp &c) { c.secretService = SecretServiceState::absent; },
             u"secret service"_s},
            {"locked", [](CheckUp &c) { c.secretService = SecretServiceState::locked; }, u""_s},
            {"locked, but mail is due",
             [](CheckUp &c) {
                 c.secretService = SecretServiceState::locked;
                 c.sendsMail = true;
             },
             u"secret service"_s},
            {"hanging keyring", [](CheckUp &c) { c.secretService.reset(); }, u"secret service"_s},
            {"login item gone", [](CheckUp &c) { c.wantsLogin = true; }, u"login item"_s},
            {"login item left", [](CheckUp &c) { c.isLoginItem = true; }, u"login item"_s},
            {"login item", [](CheckUp &c) { c.isLoginItem = c.wantsLogin = true; }, u""_s},
            {"proxy", [](CheckUp &c) { c.environment.insert(u"http_proxy"_s, u"proxy:3128"_s); },
             u""_s},
            {"no such proxy", [](CheckUp &c) { c.environment.insert(u"ALL_PROXY"_s, u"x://y"_s); },
             u"network proxy"_s},
        };
        for (const auto &[change, problem] : rows) {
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
