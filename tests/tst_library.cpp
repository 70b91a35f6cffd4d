// The recording library on a real SQLite file and a real PostgreSQL server: one test body
// for both engines, plus what only a file can suffer (damage, a newer schema, no space).
#include "bytes.h"
#include "calibrationage.h"
#include "dose.h"
#include "energycheck.h"
#include "joiningthread.h"
#include "librarypassword.h"
#include "processwindowstore.h"
#include "recording.h"
#include "recordinglibrary.h"
#include "testdatabases.h"
#include "verdict.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <functional>
#ifdef Q_OS_LINUX
// Ways of making a library unwritable that only Linux offers a test: tmpfs, rlimits.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

Recording logger(int group, const QDateTime &start, QByteArray samples,
                 const QString &serial = u"4294967295"_qs)
{
    Recording r;
    r.family = Recording::Family::Logger;
    r.serial = serial;
    r.modelCode = 5633416;
    r.modelName = u"UV-416"_qs;
    r.firmware = u"V1.2"_qs;
    r.productionDate = QDate(2023, 5, 6);
    r.calibrationDate = QDate(2024, 1, 2);
    r.group = group;
    r.startTime = start;
    r.intervalSeconds = 10;
    r.samples = std::move(samples);
    r.rawFrames = QByteArray::fromHex("ab42800100003a00") + r.samples;
    r.shown = QStringList{QString::number(group),
                          start.toString(u"yyyy-MM-dd hh:mm:ss"),
                          u"30"_qs,
                          u"3.0"_qs,
                          u"3.0"_qs,
                          u"1.0"_qs,
                          u"2.0"_qs};
    r.powerRec = 3;
    r.powerMax = 3;
    r.powerMin = 1;
    r.powerAvg = 2;
    r.updateHash();
    return r;
}

Recording meter(int group, float energy)
{
    Recording r;
    r.family = Recording::Family::Meter;
    r.serial = u"19120001"_qs;
    r.modelCode = 7001297;
    r.modelName = u"UV-415"_qs;
    r.group = group;
    r.energy = energy;
    r.duration = 12.5;
    r.powerRt = 1.5f;
    r.powerMax = 2.5f;
    r.powerMin = 0.5f;
    r.powerAvg = 1.25f;
    r.unit = u"mW/cm²"_qs;
    r.shown = QStringList{QString::number(group), QString::number(energy)};
    r.updateHash();
    return r;
}

const QDateTime kStart(QDate(2024, 3, 1), QTime(9, 0, 30));

// One statement on a SQLite file, past the library: what another program would do to it.
bool rawExec(const QString &file, const QString &statement)
{
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"raw"_qs);
        db.setDatabaseName(file);
        done = db.open() && QSqlQuery(db).exec(statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(u"raw"_qs);
    return done;
}

// Run as a child (argument "--import LOCATION"): stores one large import after another,
// saying "started" before the first, until it is killed.
int importForever(const QString &location)
{
    RecordingLibrary library;
    if (!library.open(location)) {
        qCritical("%s", qPrintable(library.lastError()));
        return 1;
    }
    QByteArray big(4 * 200000, '\x01');
    for (int round = 0;; ++round) {
        QList<Recording> batch;
        for (int g = 0; g < 25; ++g) {
            big[0] = static_cast<char>(round);
            big[1] = static_cast<char>(g);
            batch.append(logger(g + 1, kStart.addSecs(round * 100 + g), big, u"child"_qs));
        }
        if (round == 0) {
            fprintf(stdout, "started\n");
            fflush(stdout);
        }
        if (!library.store(batch).ok)
            return 2;
    }
}

// The i-th import of the writer named `tag`: ten recordings that both writers store, the
// other writer's in the opposite order, and fifteen of its own instrument.
QList<Recording> writerImport(const QString &tag, int i)
{
    QList<Recording> batch;
    for (int j = 0; j < 25; ++j) {
        const int n = j < 10 ? i * 10 + j : i * 15 + j - 10;
        QByteArray samples(4 * 20000, char(n));
        samples[0] = char(j < 10);
        batch.append(logger(n + 1, kStart.addSecs(60 * n), samples, j < 10 ? u"both"_qs : tag));
    }
    if (tag == u"b"_qs)
        std::reverse(batch.begin(), batch.begin() + 10);
    return batch;
}

QString busyMessage(const RecordingLibrary &library)
{
    return u"The library %1 is busy: another program is writing to it. Try again."_qs.arg(
        library.location().display());
}

// Run as a child (arguments "--store LOCATION TAG N"): stores writerImport(TAG, 0 .. N-1),
// saying on stdout which went in ("stored I") and which met the busy message ("busy I").
// Exit code 0: all stored, 3: some busy, 2: any other failure (its message on stderr).
int storeImports(const QString &location, const QString &tag, int n)
{
    RecordingLibrary library;
    if (!library.open(location)) {
        fprintf(stderr, "%s\n", qPrintable(library.lastError()));
        return library.lastError() == busyMessage(library) ? 3 : 2;
    }
    int code = 0;
    for (int i = 0; i < n; ++i) {
        const RecordingLibrary::StoreResult result = library.store(writerImport(tag, i));
        if (!result.ok && result.error != busyMessage(library)) {
            fprintf(stderr, "%s\n", qPrintable(result.error));
            return 2;
        }
        // Each station also signs one of its own recordings and removes another.
        if (result.ok) {
            ReportSignature signature;
            signature.name = tag;
            for (bool done : {library.sign(result.ids[10], signature),
                              library.remove(result.ids[11], u"station "_qs + tag)}) {
                if (!done && library.lastError() != busyMessage(library)) {
                    fprintf(stderr, "%s\n", qPrintable(library.lastError()));
                    return 2;
                }
            }
        }
        fprintf(stdout, "%s %d\n", result.ok ? "stored" : "busy", i);
        fflush(stdout);
        code = result.ok ? code : 3;
    }
    return code;
}

QString integrity(const QString &file)
{
    QString verdict;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"check"_qs);
        db.setDatabaseName(file);
        QSqlQuery q(db);
        verdict = !db.open()                                         ? db.lastError().text()
                  : q.exec(u"PRAGMA integrity_check"_qs) && q.next() ? q.value(0).toString()
                                                                     : q.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"check"_qs);
    return verdict;
}

QSet<QString> keys(const QList<Recording> &recordings)
{
    QSet<QString> out;
    for (const Recording &r : recordings)
        out.insert(r.serial + QLatin1Char('|') + r.startTime.toString(Qt::ISODate));
    return out;
}

#ifdef Q_OS_LINUX
// How a library stops taking writes, and takes them again.
enum class Unwritable {
    DiskFull,      // a small tmpfs filled up
    ReadOnlyMount, // that tmpfs remounted read-only
    FileSizeLimit, // RLIMIT_FSIZE: writes past it fail with EFBIG
    ReadOnlyFile,  // the file and its folder without write permission
};

// A small tmpfs on `dir`: as root, or as the root of a user namespace.
bool mountTmpfs(const QString &dir, QString *why)
{
    if (::mount("solvane-test", QFile::encodeName(dir).constData(), "tmpfs", 0, "size=4m") == 0)
        return true;
    *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// Fills the file system of `filler` to the last byte.
bool fill(const QString &filler)
{
    const int fd = ::open(QFile::encodeName(filler).constData(), O_WRONLY | O_CREAT, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(64 * 1024, 'x');
    for (qsizetype size = block.size(); size > 0; size /= 2)
        while (::write(fd, block.constData(), size) == size) {
        }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}
#endif

} // namespace

class tst_Library : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        m_engines = TestDatabases::locations(u"sqlite"_qs, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_sqlite = m_dir.filePath(QStringLiteral("lib%1.sqlite").arg(++m_round));
    }

    void engines_data()
    {
        QTest::addColumn<QString>("location");
        for (const QString &location : std::as_const(m_engines))
            QTest::newRow(TestDatabases::isPostgres(location) ? "postgresql" : "sqlite")
                << location;
    }
    // Everything a user does with the library, on each engine.
    void engines()
    {
        const QString location = fresh();
        RecordingLibrary library;
        QVERIFY2(library.open(location), qPrintable(library.lastError()));

        const QList<Recording> first{logger(1, kStart, Bytes::floats({1, 2, 3})),
                                     logger(2, kStart.addDays(3), Bytes::floats({4.5f, -1, 0})),
                                     meter(1, 7.25f)};
        const RecordingLibrary::StoreResult stored = library.store(first);
        QVERIFY2(stored.ok, qPrintable(stored.error));
        QCOMPARE(stored.added, 3);
        QCOMPARE(stored.ids.size(), 3);

        // Read back whole.
        Recording back;
        QVERIFY(library.get(stored.ids[0], back));
        const Recording &r = first[0];
        QCOMPARE(back.family, Recording::Family::Logger);
        QCOMPARE(back.samples, r.samples);
        QCOMPARE(back.rawFrames, r.rawFrames);
        QCOMPARE(back.shown, r.shown);
        QCOMPARE(back.startTime, r.startTime);
        QCOMPARE(back.groupData(), r.groupData());
        QCOMPARE(back.sha256, Recording::hashOf(r.samples));
        QCOMPARE(back.sampleCount(), 3);
        QCOMPARE(back.intervalSeconds, 10);
        QCOMPARE(std::make_pair(back.doseUjCm2, back.doseFlagged), std::make_pair(60.0, false));
        QCOMPARE(std::make_tuple(back.serial, back.modelCode, back.modelName, back.firmware),
                 std::make_tuple(r.serial, r.modelCode, r.modelName, r.firmware));
        QCOMPARE(std::make_pair(back.productionDate, back.calibrationDate),
                 std::make_pair(r.productionDate, r.calibrationDate));
        QVERIFY(back.downloadedAt.isValid());
        Recording group;
        QVERIFY(library.get(stored.ids[2], group));
        QCOMPARE(group.family, Recording::Family::Meter);
        QCOMPARE(std::make_tuple(group.energy, group.duration, group.powerRt, group.unit),
                 std::make_tuple(7.25, 12.5, 1.5, u"mW/cm²"_qs));
        QVERIFY(!library.get(stored.ids[2] + 1000, back));
        QVERIFY(library.lastError().isEmpty());

        // Downloaded again, with new texts typed meanwhile: nothing new, nothing changed.
        QVERIFY(library.setReportTexts(stored.ids[0], u"Lamp A"_qs,
                                       u"O'Brien & Co; DROP TABLE recordings;--"_qs, u"张三"_qs,
                                       u"50%_off"_qs));
        const RecordingLibrary::StoreResult again = library.store(first);
        QVERIFY2(again.ok, qPrintable(again.error));
        QCOMPARE(std::make_pair(again.added, again.already), std::make_pair(0, 3));
        QCOMPARE(again.ids, stored.ids);
        QVERIFY(library.get(stored.ids[0], back));
        QCOMPARE(back.company, u"O'Brien & Co; DROP TABLE recordings;--"_qs);
        QCOMPARE(back.tester, u"张三"_qs);
        QVERIFY(library.setReportTexts(stored.ids[2], u"σίσυφος"_qs, u"MÜLLER GmbH"_qs, {}, {}));

        // Listing, newest first, and the filters.
        RecordingLibrary::Filter all;
        QCOMPARE(library.count(all), 3);
        const QList<Recording> listed = library.list(all, 0, 10);
        QCOMPARE(listed.size(), 3);
        QCOMPARE(listed.first().id, stored.ids[2]);
        QCOMPARE(listed.last().sampleCount(), 3); // counted without the bytes
        QVERIFY(listed.last().samples.isEmpty());
        QCOMPARE(library.list(all, 1, 1).first().id, stored.ids[1]);
        const struct {
            RecordingLibrary::Filter filter;
            int expected;
        } filters[] = {
            {{u"4294967295"_qs, {}, {}, {}}, 2},
            {{u"nobody"_qs, {}, {}, {}}, 0},
            {{{}, QDate(2024, 3, 2), {}, {}}, 2}, // the second recording and the meter group
            {{{}, QDate(2024, 3, 1), QDate(2024, 3, 1), {}}, 1},
            {{{}, {}, {}, u"o'brien"_qs}, 1},
            {{{}, {}, {}, u"50%_"_qs}, 1},
            {{{}, {}, {}, u"%"_qs}, 1}, // a literal percent sign, not "anything"
            {{{}, {}, {}, u"uv-41"_qs}, 3},
            {{{}, {}, {}, u"müller"_qs}, 1}, // case folded beyond ASCII, on both engines
            {{{}, {}, {}, u"ΣΊΣΥΦΟΣ"_qs}, 1},
        };
        for (const auto &f : filters)
            QCOMPARE(library.count(f.filter), f.expected);
        QCOMPARE(library.serials(), (QStringList{u"19120001"_qs, u"4294967295"_qs}));

        // Removed with a reason: gone from the lists, kept, and stays removed when downloaded
        // again; restored with a reason.
        QVERIFY(!library.remove(stored.ids[1], u" "_qs));
        QVERIFY(library.remove(stored.ids[1], u"wrong lamp"_qs));
        QVERIFY(!library.remove(stored.ids[1], u"test"_qs));
        QCOMPARE(library.count(all), 2);
        RecordingLibrary::Filter removed;
        removed.removed = RecordingLibrary::Filter::Removed::Only;
        QCOMPARE(library.list(removed, 0, 10).value(0).id, stored.ids[1]);
        QCOMPARE(library.store({first[1]}).already, 1);
        QCOMPARE(library.count(all), 2);
        QVERIFY(library.restore(stored.ids[1], u"right lamp after all"_qs));
        QCOMPARE(library.count(all), 3);
        QCOMPARE(library.verify().problem, QString());

        // Reopened: all still there, nothing migrated twice.
        library.close();
        QVERIFY2(library.open(location), qPrintable(library.lastError()));
        QCOMPARE(library.count(all), 3);
    }

    // Known answers: irradiance (uW/cm²) × interval per sample; what cannot count flags it.
    void dose()
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        const struct {
            QByteArray samples;
            int interval;
            double dose;
            bool flagged;
            int nonFinite;
        } cases[] = {
            {Bytes::floats({1, 2, 3}), 10, 60, false, 0},
            {Bytes::floats({5}), 1, 5, false, 0},
            {{}, 10, 0, true, 0},
            {Bytes::floats({1, 2}), 0, 0, true, 0},
            {Bytes::floats({1, nan, inf, 2}), 60, 180, true, 2},
            {Bytes::floats({1000, -inf}), 1, 1000, true, 1},
            {QByteArray("\x01\x02\x03"), 1, 0, true, 0}, // shorter than one sample
        };
        for (const auto &c : cases) {
            const Dose d = Dose::of(c.samples, c.interval);
            QCOMPARE(d.microjoulesPerCm2, c.dose);
            QCOMPARE(d.flagged, c.flagged);
            QCOMPARE(d.nonFiniteSamples, c.nonFinite);
        }
        const std::pair<double, const char *> texts[] = {
            {0, "0.0 uJ/cm²"},        {850, "850.0 uJ/cm²"},        {12346, "12.35 mJ/cm²"},
            {1204000, "1.204 J/cm²"}, {std::nan(""), "0.0 uJ/cm²"},
        };
        for (const auto &[value, text] : texts)
            QCOMPARE(Dose::text(value), QString::fromUtf8(text));

        // A library of schema 1 gets the doses of what it holds on its way to schema 2.
        const QString old = m_dir.filePath(u"schema1.sqlite"_qs);
        {
            RecordingLibrary library;
            QVERIFY(library.open(old));
            QVERIFY(library.store({logger(1, kStart, Bytes::floats({2, 4})), meter(1, 3)}).ok);
        }
        for (const char *statement :
             {"ALTER TABLE recordings DROP COLUMN dose_uj_cm2",
              "ALTER TABLE recordings DROP COLUMN dose_flagged",
              "ALTER TABLE recordings DROP COLUMN search",
              "ALTER TABLE instruments DROP COLUMN search", "DROP INDEX recordings_listed",
              "ALTER TABLE recordings DROP COLUMN removed",
              "ALTER TABLE recordings DROP COLUMN utc_offset_s", "DROP TABLE audit_trail",
              "UPDATE recordings SET tester = 'MÜLLER' WHERE family = 'meter'",
              "UPDATE schema_version SET version = 1"})
            QVERIFY2(rawExec(old, QString::fromUtf8(statement)), statement);
        RecordingLibrary library;
        QVERIFY2(library.open(old), qPrintable(library.lastError()));
        const QList<Recording> all = library.list({}, 0, 10);
        QCOMPARE(all.size(), 2);
        for (const Recording &r : all)
            QCOMPARE(r.doseUjCm2, r.family == Recording::Family::Logger ? 60.0 : 0.0);
        // ... and the search texts, on its way to schema 3.
        QCOMPARE(library.count({{}, {}, {}, u"müller"_qs}), 1);
        QCOMPARE(library.count({{}, {}, {}, u"uv-41"_qs}), 2);
        // ... and under audit on its way to schema 4: the first entry holds the hash of each
        // recording it held, and the chain checks out.
        const QList<AuditEntry> trail = library.trail({});
        QCOMPARE(trail.size(), 1);
        QCOMPARE(trail[0].action, QString::fromLatin1(AuditEntry::LibraryAudited));
        QSet<QString> hashes;
        for (const QJsonValue &held : trail[0].detailsObject()[u"recordings"_qs].toArray())
            hashes << held[u"sha256"_qs].toString();
        QCOMPARE(hashes, (QSet<QString>{all[0].sha256, all[1].sha256}));
        QVERIFY2(library.verify().ok(), qPrintable(library.verify().problem));
    }

    // Limits, the verdict, the windows kept between runs, calibration age and the meter's
    // energy check, on entries with known answers.
    void checks()
    {
        ProcessWindow window{u"cure"_qs, 2.0, 4.0, 50.0, 70.0};
        QVERIFY(window.problem().isEmpty());
        Recording r = logger(1, kStart, Bytes::floats({2, 4}));
        const struct {
            double peak, dose;
            bool flagged;
            QStringList failed;
        } cases[] = {
            {3, 60, false, {}},
            {4, 70, false, {}}, // bounds are inside
            {1.5, 40, false, {u"min_peak"_qs, u"min_dose"_qs}},
            {5, 80, false, {u"max_peak"_qs, u"max_dose"_qs}},
            {3, 60, true, {u"dose_undefined"_qs}},
            {std::nan(""), 60, false, {u"peak_undefined"_qs}},
        };
        for (const auto &c : cases) {
            r.powerMax = c.peak;
            r.doseUjCm2 = c.dose;
            r.doseFlagged = c.flagged;
            const Verdict v = window.check(r);
            QCOMPARE(v.failed, c.failed);
            QCOMPARE(v.isPass(), c.failed.isEmpty());
        }
        // A meter group in mW/cm² and mJ/cm²: 2.5 mW/cm² peak, 30 mJ/cm² energy.
        const ProcessWindow meterWindow{u"m"_qs, 2000.0, {}, {}, 25000.0};
        QCOMPARE(meterWindow.check(meter(1, 30)).failed, QStringList{u"max_dose"_qs});
        Recording odd = meter(1, 10);
        odd.unit = u"lux"_qs;
        QCOMPARE(meterWindow.check(odd).failed, QStringList{u"unknown_unit"_qs});
        QCOMPARE(Verdict().text(), QString());

        // Unusable windows are refused and nothing is kept.
        QString error;
        QVERIFY2(ProcessWindowStore::save(
                     {window, ProcessWindow{u"dose only"_qs, {}, {}, 10.0, {}}}, error),
                 qPrintable(error));
        ProcessWindowStore::setChosenName(u"cure"_qs);
        const QList<ProcessWindow> bad[] = {
            {ProcessWindow{u"x"_qs, 5.0, 1.0, {}, {}}},
            {ProcessWindow{u"y"_qs, {}, {}, 9.0, 8.0}},
            {ProcessWindow{u" "_qs, {}, {}, {}, {}}},
            {ProcessWindow{u"z"_qs, std::nan(""), {}, {}, {}}},
            {window, window},
        };
        for (const auto &windows : bad) {
            QVERIFY(!ProcessWindowStore::save(windows, error));
            QVERIFY(!error.isEmpty());
        }
        const QList<ProcessWindow> kept = ProcessWindowStore::all();
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept[1].minDose, std::optional<double>(10.0));
        QVERIFY(!kept[1].minPeak && !kept[1].maxDose);
        ProcessWindow chosen;
        QVERIFY(ProcessWindowStore::chosen(chosen));
        QCOMPARE(chosen.maxPeak, std::optional<double>(4.0));
        // Dropping the chosen window clears the choice.
        QVERIFY(ProcessWindowStore::save({kept[1]}, error));
        QVERIFY(!ProcessWindowStore::chosen(chosen));

        const QDate today(2025, 3, 10);
        QVERIFY(!CalibrationAge::overdue(QDate(2024, 3, 10), today, 12));
        QVERIFY(CalibrationAge::overdue(QDate(2024, 3, 9), today, 12));
        QVERIFY(!CalibrationAge::overdue(QDate(), today, 12));
        CalibrationAge::setPeriodMonths(24);
        QVERIFY(CalibrationAge::note(QDate(2024, 3, 9), today).isEmpty());
        QVERIFY(CalibrationAge::note(QDate(2023, 3, 9), today).contains(u"2023-03-09"_qs));
        CalibrationAge::setPeriodMonths(CalibrationAge::DefaultMonths);

        // 1.25 mW/cm² for 12.5 s is 15.625 mJ/cm².
        const struct {
            double energy;
            bool flagged;
        } energies[] = {{15.625, false}, {16.4, false}, {16.5, true}, {14.85, false}, {14.8, true}};
        for (const auto &e : energies) {
            const EnergyCheck check = EnergyCheck::of(meter(1, float(e.energy)));
            QVERIFY(check.applicable);
            QCOMPARE(check.flagged, e.flagged);
            QCOMPARE(check.note().isEmpty(), !e.flagged);
        }
        QVERIFY(!EnergyCheck::of(r).applicable);
        QVERIFY(!EnergyCheck::of(1, std::nan(""), 1).applicable);
        QVERIFY(EnergyCheck::of(1, 0, 0).flagged);
        QVERIFY(!EnergyCheck::of(0, 0, 0).flagged);
    }

    // A file the library cannot use is named and left exactly as it is.
    void filesThatAreNoLibrary()
    {
        RecordingLibrary library;
        QVERIFY(library.open(m_sqlite));
        // The owner's alone: no bit for the group or others. (Windows keeps it private by the
        // profile folder's access list; its file modes say nothing of that.)
        const QFileDevice::Permissions mode = QFileInfo(m_sqlite).permissions();
        QVERIFY(mode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        if (QSysInfo::kernelType() != QLatin1String("winnt"))
            QCOMPARE(mode.toInt() & 0x00FF, 0);
        QVERIFY(library.store({logger(1, kStart, Bytes::floats({1}))}).ok);
        library.close();

        auto refused = [&](const QString &path, const char *expected) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray before = file.readAll();
            file.close();
            RecordingLibrary other;
            QVERIFY(!other.open(path));
            QVERIFY2(other.lastError().contains(QDir::toNativeSeparators(path)) &&
                         other.lastError().contains(QLatin1String(expected)),
                     qPrintable(other.lastError()));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);
        };
        // Newer schema.
        QVERIFY(rawExec(m_sqlite, u"UPDATE schema_version SET version = 99"_qs));
        refused(m_sqlite, "newer");
        // Damaged and foreign files.
        const QString damaged = m_dir.filePath(u"damaged.sqlite"_qs);
        QFile junk(damaged);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(8192, '\x5A'));
        junk.close();
        refused(damaged, "damaged");
        const QString foreign = m_dir.filePath(u"foreign.sqlite"_qs);
        QVERIFY(rawExec(foreign, u"CREATE TABLE notes (x TEXT)"_qs));
        refused(foreign, "another program");
        // Bad locations.
        for (const char *bad :
             {"postgresql://u:secret@host/db", "postgresql://host/", "postgresql://host/db?x=1"}) {
            RecordingLibrary other;
            QVERIFY2(!other.open(QString::fromLatin1(bad)), bad);
            QVERIFY(!other.lastError().isEmpty());
            QVERIFY(!other.lastError().contains(u"secret"_qs));
        }
    }

    // A child killed in the middle of an import leaves the library as it was before it.
    void killedMidImport_data() { engines_data(); }
    void killedMidImport()
    {
        const QString location = fresh();
        RecordingLibrary library;
        QVERIFY2(library.open(location), qPrintable(library.lastError()));
        QVERIFY(library.store({logger(1, kStart, Bytes::floats({1, 2}))}).ok);
        for (int round = 0; round < 3; ++round) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {u"--import"_qs, location});
            QVERIFY(child.waitForStarted(5000));
            QVERIFY(child.waitForReadyRead(20000));
            QVERIFY(child.readAll().contains("started"));
            QTest::qWait(30 + 70 * round); // somewhere inside an import
            child.kill();                  // SIGKILL, or TerminateProcess on Windows
            QVERIFY(child.waitForFinished(5000));
            const int total = library.count({});
            QCOMPARE((total - 1) % 25, 0); // whole imports or none
        }
        if (!TestDatabases::isPostgres(location)) {
            library.close();
            QCOMPARE(integrity(location), u"ok"_qs);
        }
    }

    // Two programs open one new library at once and store overlapping imports: each import
    // goes in whole or meets the busy message, and the library ends as the union of those
    // that went in. A write held elsewhere past the wait is told as busy, too.
    void twoWriters_data() { engines_data(); }
    void twoWriters()
    {
        const QString location = fresh();
        const int n = 6;
        QProcess writers[2];
        const QString tags[2] = {u"a"_qs, u"b"_qs};
        for (int w = 0; w < 2; ++w)
            writers[w].start(QCoreApplication::applicationFilePath(),
                             {u"--store"_qs, location, tags[w], QString::number(n)});
        QSet<QString> expected;
        for (int w = 0; w < 2; ++w) {
            QVERIFY(
                writers[w].waitForFinished((n + 1) * (RecordingLibrary::BusyTimeoutMs + 20000)));
            const QByteArray said = writers[w].readAllStandardError();
            QVERIFY2(writers[w].exitCode() == 0 || writers[w].exitCode() == 3, said.constData());
            for (const QByteArray &line : writers[w].readAllStandardOutput().split('\n'))
                if (line.startsWith("stored "))
                    expected += keys(writerImport(tags[w], line.mid(7).toInt()));
        }
        RecordingLibrary library;
        QVERIFY2(library.open(location), qPrintable(library.lastError()));
        RecordingLibrary::Filter everything;
        everything.removed = RecordingLibrary::Filter::Removed::All;
        const QList<Recording> stored = library.list(everything, 0, 1000);
        QCOMPARE(stored.size(), expected.size());
        QCOMPARE(keys(stored), expected);
        // One chain, unbroken: an entry per recording stored, besides signatures and removals.
        const LibraryVerifier::Result verified = library.verify();
        QVERIFY2(verified.ok(), qPrintable(verified.problem));
        QCOMPARE(verified.recordings, stored.size());
        AuditTrail::Filter storedEntries;
        storedEntries.action = QLatin1String(AuditEntry::RecordingStored);
        QCOMPARE(library.trail(storedEntries).size(), stored.size());
        storedEntries.action = QLatin1String(AuditEntry::SignatureGiven);
        QVERIFY(!library.trail(storedEntries).isEmpty());

        // Another program holds the write lock for longer than a write waits.
        const QList<Recording> late = writerImport(u"c"_qs, 0);
        {
            const bool sqlite = !TestDatabases::isPostgres(location);
            QString error;
            QSqlDatabase other = sqlite ? QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"other"_qs)
                                        : TestDatabases::addPostgres(location, u"other"_qs, &error);
            if (sqlite)
                other.setDatabaseName(location);
            QVERIFY2(other.open(), qPrintable(error + other.lastError().text()));
            QSqlQuery hold(other);
            QVERIFY(sqlite ? hold.exec(u"BEGIN IMMEDIATE"_qs)
                           : other.transaction() &&
                                 hold.exec(u"LOCK TABLE recordings IN EXCLUSIVE MODE"_qs));
            const RecordingLibrary::StoreResult refused = library.store(late);
            QVERIFY(!refused.ok);
            QCOMPARE(refused.error, busyMessage(library));
            QVERIFY(other.rollback());
        }
        QSqlDatabase::removeDatabase(u"other"_qs);
        QCOMPARE(library.count(everything), expected.size());
        QVERIFY(library.store(late).ok);
        if (!TestDatabases::isPostgres(location)) {
            library.close();
            QCOMPARE(integrity(location), u"ok"_qs);
        }
    }

    // The server stops in the middle of an import: the import fails with a message, the
    // library is as before, and once the server is back the same import goes in whole.
    void serverGoneMidImport()
    {
        QString pg;
        for (const QString &location : std::as_const(m_engines))
            if (TestDatabases::isPostgres(location))
                pg = location;
        if (pg.isEmpty())
            QSKIP("PostgreSQL was not started for this run");
        QString error;
        QVERIFY2(TestDatabases::resetPostgres(pg, &error), qPrintable(error));
        RecordingLibrary library;
        QVERIFY2(library.open(pg), qPrintable(library.lastError()));
        QVERIFY(library.store({logger(1, kStart, Bytes::floats({1, 2}))}).ok);
        QList<Recording> big;
        for (int g = 0; g < 25; ++g)
            big.append(
                logger(g + 1, kStart.addDays(1).addSecs(g), QByteArray(4 * 400000, char(g))));
        RecordingLibrary::StoreResult result;
        bool stopped = false;
        {
            JoiningThread stopper([&] {
                QThread::msleep(40);
                stopped = TestDatabases::stopServer(&error);
            });
            result = library.store(big);
        }
        QVERIFY2(stopped, qPrintable(error));
        QVERIFY2(TestDatabases::startServer(&error), qPrintable(error));
        QVERIFY2(library.open(pg), qPrintable(library.lastError()));
        if (result.ok) {
            // The import won the race; it must then be there whole.
            QCOMPARE(library.count({}), 26);
            return;
        }
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(result.added, 0);
        QCOMPARE(library.count({}), 1);
        const RecordingLibrary::StoreResult again = library.store(big);
        QVERIFY2(again.ok, qPrintable(again.error));
        QCOMPARE(library.count({}), 26);
    }

#ifdef Q_OS_LINUX
    // A store into a library that cannot be written fails with a message saying why and
    // leaves it as it was; once it can be written again, the same import goes in whole.
    void unwritable_data()
    {
        QTest::addColumn<Unwritable>("how");
        QTest::addColumn<QString>("expected");
        QTest::newRow("disk full") << Unwritable::DiskFull << u"database or disk is full"_qs;
        QTest::newRow("read-only mount")
            << Unwritable::ReadOnlyMount << u"attempt to write a readonly database"_qs;
        QTest::newRow("file size limit") << Unwritable::FileSizeLimit << u"disk I/O error"_qs;
        QTest::newRow("read-only file")
            << Unwritable::ReadOnlyFile << u"attempt to write a readonly database"_qs;
    }
    void unwritable()
    {
        QFETCH(Unwritable, how);
        QFETCH(QString, expected);
        const QString dir = m_dir.filePath(QStringLiteral("unwritable%1").arg(m_round));
        QVERIFY(QDir().mkpath(dir));
        const bool onTmpfs = how == Unwritable::DiskFull || how == Unwritable::ReadOnlyMount;
        auto unmount = qScopeGuard([&] {
            if (onTmpfs)
                ::umount2(QFile::encodeName(dir).constData(), MNT_DETACH);
        });
        if (onTmpfs) {
            QString why;
            if (!mountTmpfs(dir, &why)) {
                QVERIFY2(!qEnvironmentVariableIsSet("SOLVANE_TEST_NAMESPACE"), qPrintable(why));
                // Not root: the same row again in a user and mount namespace of its own.
                QProcess inside;
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(u"SOLVANE_TEST_NAMESPACE"_qs, u"1"_qs);
                inside.setProcessEnvironment(env);
                inside.setProcessChannelMode(QProcess::MergedChannels);
                inside.start(u"unshare"_qs,
                             {u"-rm"_qs, QCoreApplication::applicationFilePath(),
                              u"unwritable:"_qs + QString::fromLatin1(QTest::currentDataTag())});
                if (!inside.waitForStarted(10000))
                    QSKIP(qPrintable(u"no tmpfs here: mounting one failed (%1) and unshare "
                                     "cannot run"_qs.arg(why)));
                QVERIFY(inside.waitForFinished(120000));
                const QByteArray said = inside.readAll();
                if (inside.exitCode() != 0 && said.contains("unshare failed"))
                    QSKIP(qPrintable(u"no tmpfs here: mounting one failed (%1) and no user "
                                     "namespace can be made (%2)"_qs.arg(
                                         why, QString::fromLocal8Bit(said.trimmed()))));
                QVERIFY2(inside.exitCode() == 0 &&
                             said.contains("PASS   : tst_Library::unwritable"),
                         said.constData());
                qInfo("%s: on a tmpfs in a user namespace", QTest::currentDataTag());
                return;
            }
            qInfo("%s: on a tmpfs mounted by root", QTest::currentDataTag());
        }
        if (how == Unwritable::ReadOnlyFile && ::geteuid() == 0)
            QSKIP("root writes a file without write permission all the same");

        const QString file = QDir(dir).filePath(u"library.sqlite"_qs);
        RecordingLibrary library;
        QVERIFY2(library.open(file), qPrintable(library.lastError()));
        QVERIFY(library.store({logger(1, kStart, Bytes::floats({1, 2}))}).ok);
        QList<Recording> import;
        // 3 MB: with its write-ahead log and the trail it fits the 4 MB tmpfs once freed.
        for (int g = 0; g < 25; ++g)
            import.append(
                logger(g + 1, kStart.addDays(1).addSecs(g), QByteArray(4 * 15000, char(g))));

        const QString filler = QDir(dir).filePath(u"filler"_qs);
        struct rlimit sizeLimit {
        };
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &sizeLimit) == 0);
        auto reopen = [&] {
            library.close();
            return library.open(file);
        };
        auto remount = [&](unsigned long flags) {
            library.close();
            return ::mount(nullptr, QFile::encodeName(dir).constData(), nullptr, MS_REMOUNT | flags,
                           "size=4m") == 0;
        };
        auto writable = [&] {
            switch (how) {
            case Unwritable::DiskFull:
                return QFile::remove(filler);
            case Unwritable::ReadOnlyMount:
                return remount(0) && library.open(file);
            case Unwritable::FileSizeLimit:
                return ::setrlimit(RLIMIT_FSIZE, &sizeLimit) == 0;
            case Unwritable::ReadOnlyFile:
                return QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner) &&
                       QFile::setPermissions(file,
                                             QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                       reopen();
            }
            return false;
        };
        auto restore = qScopeGuard([&] { writable(); });
        bool made = false;
        switch (how) {
        case Unwritable::DiskFull:
            made = fill(filler);
            break;
        case Unwritable::ReadOnlyMount:
            made = remount(MS_RDONLY) && library.open(file);
            break;
        case Unwritable::FileSizeLimit: {
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit lower = sizeLimit;
            lower.rlim_cur = 64 * 1024;
            made = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
            break;
        }
        case Unwritable::ReadOnlyFile:
            made = QFile::setPermissions(file, QFileDevice::ReadOwner) &&
                   QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner) &&
                   reopen();
            break;
        }
        QVERIFY2(made, qPrintable(library.lastError()));

        const RecordingLibrary::StoreResult refused = library.store(import);
        QVERIFY(!refused.ok);
        QVERIFY2(refused.error.contains(u"cannot be written: "_qs + expected) &&
                     refused.error.contains(QDir::toNativeSeparators(file)),
                 qPrintable(refused.error));
        QCOMPARE(library.count({}), 1);

        QVERIFY(writable());
        restore.dismiss();
        const RecordingLibrary::StoreResult stored = library.store(import);
        QVERIFY2(stored.ok, qPrintable(stored.error));
        QCOMPARE(stored.added, 25);
        QCOMPARE(library.count({}), 26);
        library.close();
        QCOMPARE(integrity(file), u"ok"_qs);
    }
#endif

    // The server wants the password that .pgpass held, and no keyring runs: the open fails
    // soon, says why and never shows a password; given, the password opens the library.
    void password()
    {
        const QString dir = qEnvironmentVariable("SOLVANE_TEST_PG_DIR");
        if (dir.isEmpty())
            QSKIP("PostgreSQL was not started for this run");
        const QString pg = m_engines.constLast();
        QFile pgpass(QDir(dir).filePath(u"pgpass"_qs));
        QVERIFY(pgpass.open(QIODevice::ReadOnly));
        const QString right = QString::fromUtf8(pgpass.readAll().trimmed()).section(u':', -1);
        QVERIFY(!right.isEmpty());
        const QString empty = m_dir.filePath(u"empty-pgpass"_qs);
        QVERIFY(QFile(empty).open(QIODevice::WriteOnly));
        const QByteArray hidden[] = {"PGPASSFILE", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY"};
        QByteArray was[3];
        for (int i = 0; i < 3; ++i) {
            was[i] = qgetenv(hidden[i]);
            qunsetenv(hidden[i]);
        }
        qputenv("PGPASSFILE", QFile::encodeName(empty));
        auto restore = qScopeGuard([&] {
            for (int i = 0; i < 3; ++i)
                was[i].isNull() ? qunsetenv(hidden[i]) : qputenv(hidden[i], was[i]);
        });

        LibraryLocation where;
        QVERIFY(LibraryLocation::parse(pg, where, nullptr));
        QString kept;
        QString error;
        LibraryPassword::forget(where); // a store that runs (Windows) holds none for it
        QVERIFY(!LibraryPassword::read(where, kept, &error));
        if (!error.isEmpty()) {
            // No store runs here (a Linux session without a keyring): none can be kept.
            QVERIFY(!LibraryPassword::write(where, right, &error));
            QVERIFY(!error.isEmpty() && !error.contains(right));
        }

        for (const QString &given : {QString(), u"wrong-secret"_qs}) {
            RecordingLibrary library;
            QVERIFY(!library.open(pg, given));
            QVERIFY(library.passwordRefused());
            const QString message = library.lastError();
            QVERIFY2(message.contains(where.display()) &&
                         message.contains(LibraryPassword::passwordFile()) &&
                         !message.contains(right) && (given.isEmpty() || !message.contains(given)),
                     qPrintable(message));
        }
        RecordingLibrary library;
        QVERIFY2(library.open(pg, right), qPrintable(library.lastError()));
        QVERIFY(!library.passwordRefused());
        QVERIFY(library.store({logger(1, kStart, Bytes::floats({1}))}).ok);
    }

    // Addresses as libpq reads them: what connects where, with which sslmode, and what is
    // refused; no message shows what stands before the "@", and no value adds a keyword.
    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected"); // host|ports|sslmode|options, or "error:" part
        const struct {
            const char *name, *address, *expected;
        } rows[] = {
            {"ipv6 loopback", "postgresql://alice@[::1]:5433/uv", "::1|5433||port='5433'"},
            {"two hosts", "postgresql://alice@db1.lab:5432,db2.lab:5433/uv",
             "db1.lab,db2.lab|5432,5433|require|port='5432,5433';sslmode='require'"},
            {"network name", "postgres://alice@lab.example/uv",
             "lab.example||require|sslmode='require'"},
            {"network address", "postgresql://192.0.2.7/uv",
             "192.0.2.7||require|sslmode='require'"},
            {"loopback", "postgresql://alice@127.0.0.2/uv", "127.0.0.2|||"},
            {"localhost", "postgresql://alice@localhost/uv", "localhost|||"},
            {"socket", "postgresql://alice@%2Ftmp%2Fpg:5432/uv", "/tmp/pg|5432||port='5432'"},
            {"no host", "postgresql:///uv", "|||"},
            {"verify-full", "postgresql://lab/uv?sslmode=verify-full&sslrootcert=/etc/lab.crt",
             "lab||verify-full|sslrootcert='/etc/lab.crt';sslmode='verify-full'"},
            {"chosen disable", "postgresql://lab/uv?sslmode=disable",
             "lab||disable|sslmode='disable'"},
            {"quoted value", "postgresql://localhost/uv?application_name=a'%20b%5C%20host%3Devil",
             "localhost|||application_name='a\\' b\\\\ host=evil'"},
            {"port overflow", "postgresql://alice@lab:99999/uv", "error:99999"},
            {"port not a number", "postgresql://alice@lab:54x/uv", "error:54x"},
            {"sslmode with password", "postgresql://lab/uv?sslmode=prefer%20password%3Dx",
             "error:The sslmode in the library address is none of"},
            {"sslmode with hostaddr", "postgresql://lab/uv?sslmode=disable%20hostaddr%3D10.1.1.1",
             "error:The sslmode in the library address is none of"},
            {"hostaddr", "postgresql://lab/uv?hostaddr=10.1.1.1",
             "error:Unknown option \"hostaddr\""},
            {"semicolon", "postgresql://lab/uv?application_name=a%3Bb", "error:\";\""},
            {"no database", "postgresql://alice@lab/", "error:names no database"},
            {"password", "postgresql://alice:hunter2@lab/uv", "error:must not hold a password"},
            {"password with #", "postgresql://alice:hunter#2@lab/uv",
             "error:must not hold a password"},
            {"password bad escape", "postgresql://alice:hunter%zz@lab/uv",
             "error:must not hold a password"},
            {"password in query", "postgresql://lab/uv?password=hunter2",
             "error:must not hold a password"},
            {"bad user escape", "postgresql://hunter%zz@lab/uv",
             "error:\"postgresql://***@lab/uv\""},
            {"bad ipv6", "postgresql://hunter@[::1/uv", "error:not a valid PostgreSQL address"},
        };
        for (const auto &row : rows)
            QTest::newRow(row.name)
                << QString::fromUtf8(row.address) << QString::fromUtf8(row.expected);
    }
    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        LibraryLocation where;
        QString error;
        const bool ok = LibraryLocation::parse(address, where, &error);
        if (expected.startsWith(u"error:"_qs)) {
            QVERIFY(!ok);
            QVERIFY2(error.contains(expected.mid(6)), qPrintable(error));
            QVERIFY2(!error.contains(u"hunter"_qs) && !error.contains(u"alice"_qs),
                     qPrintable(error));
            return;
        }
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(where.engine, LibraryLocation::Engine::Postgres);
        QCOMPARE(QStringList({where.host, where.ports, where.effectiveSslMode(),
                              where.connectOptions().join(u';')})
                     .join(u'|'),
                 expected);
        // Read back from what it shows, it is the same place.
        LibraryLocation again;
        QVERIFY2(LibraryLocation::parse(where.display(), again, &error), qPrintable(error));
        QCOMPARE(again.display(), where.display());
    }

    // The options go to the server as they were given, quotes and all: none becomes a
    // keyword of its own.
    void quotedOptions()
    {
        const QString pg = postgres();
        if (pg.isEmpty())
            QSKIP("PostgreSQL was not started for this run");
        const QString name = u"it's a\\ host=nowhere dbname=other"_qs;
        RecordingLibrary library;
        QVERIFY2(library.open(pg + u"?application_name="_qs +
                              QString::fromUtf8(QUrl::toPercentEncoding(name))),
                 qPrintable(library.lastError()));
        QString error;
        {
            QSqlDatabase db = TestDatabases::addPostgres(pg, u"watcher"_qs, &error);
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QSqlQuery q(db);
            QVERIFY(
                q.prepare(u"SELECT datname FROM pg_stat_activity WHERE application_name = ?"_qs));
            q.addBindValue(name);
            QVERIFY(q.exec() && q.next());
            QCOMPARE(q.value(0).toString(), u"solvane_test"_qs);
        }
        QSqlDatabase::removeDatabase(u"watcher"_qs);
    }

    // Tampering done in the database itself, past the program, on each engine: verify names
    // the first break exactly. Before it, the trail of a day's work checks out.
    void tampering_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("statements"); // ';'-separated; %1..%3 the recordings
        QTest::addColumn<int>("found");          // LibraryVerifier::Break
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("recording"); // 1..3, or 0
        using B = LibraryVerifier::Break;
        const struct {
            const char *name, *statements;
            B found;
            int entry, recording;
        } cases[] = {
            {"sample blob changed", "UPDATE recordings SET samples = raw_frames WHERE id = %1",
             B::Samples, 2, 1},
            {"samples and their hash rewritten",
             "UPDATE recordings SET samples = raw_frames, sha256 = '%S' WHERE id = %1", B::Values,
             2, 1},
            {"a statistic changed", "UPDATE recordings SET power_max = 99 WHERE id = %1", B::Values,
             2, 1},
            {"a meter value changed", "UPDATE recordings SET energy = 99 WHERE id = %3", B::Samples,
             4, 3},
            {"report text changed without an entry",
             "UPDATE recordings SET tester = 'Mallory' WHERE id = %3", B::Texts, 0, 3},
            {"restored without an entry", "UPDATE recordings SET removed = 0 WHERE id = %2",
             B::RemovedState, 0, 2},
            {"recording deleted", "DELETE FROM recordings WHERE id = %3", B::Deleted, 4, 3},
            {"entry deleted, its trigger dropped",
             "%UNGUARD%;DELETE FROM audit_trail WHERE seq = 5", B::Missing, 5, 0},
            {"two entries swapped",
             "%UNGUARD%;UPDATE audit_trail SET seq = -5 WHERE seq = 5;"
             "UPDATE audit_trail SET seq = 5 WHERE seq = 6;"
             "UPDATE audit_trail SET seq = 6 WHERE seq = -5",
             B::Unlinked, 5, 0},
            {"entry edited",
             "%UNGUARD%;UPDATE audit_trail SET details = replace(details, 'wrong', 'fine') "
             "WHERE seq = 6",
             B::Altered, 6, 0},
            {"forged entry appended",
             "INSERT INTO audit_trail SELECT seq + 1, at_utc, utc_offset_s, station, os_user, "
             "program, action, subject, recording_id, details, hash, '%H' FROM audit_trail "
             "WHERE seq = 7",
             B::Altered, 8, 0},
            {"history rewritten with fresh hashes", "%REWRITE%", B::HeadNotFound, 0, 0},
        };
        for (const QString &location : std::as_const(m_engines))
            for (const auto &c : cases)
                QTest::addRow("%s, %s",
                              TestDatabases::isPostgres(location) ? "postgresql" : "sqlite", c.name)
                    << location << QString::fromLatin1(c.statements) << int(c.found) << c.entry
                    << c.recording;
    }
    void tampering()
    {
        QFETCH(QString, statements);
        QFETCH(int, found);
        QFETCH(int, entry);
        QFETCH(int, recording);
        const QString location = fresh();
        const bool sqlite = !TestDatabases::isPostgres(location);
        QList<qint64> ids;
        QString head;
        {
            RecordingLibrary library;
            QVERIFY2(library.open(location), qPrintable(library.lastError()));
            const RecordingLibrary::StoreResult stored =
                library.store({logger(1, kStart, Bytes::floats({1, 2, 3})),
                               logger(2, kStart.addDays(1), Bytes::floats({4, 5})),
                               meter(1, 7.25f)}); // entries 1 (created) to 4
            QVERIFY2(stored.ok, qPrintable(stored.error));
            ids = stored.ids;
            ReportSignature signature;
            signature.name = u"Q. A. Lead"_qs;
            signature.meaning = ReportSignature::Meaning::Approved;
            QVERIFY(library.setReportTexts(ids[0], u"Lamp A"_qs, u"Acme"_qs, u"Ann"_qs, {})); // 5
            QVERIFY(library.remove(ids[1], u"wrong lamp"_qs));                                // 6
            QVERIFY2(library.sign(ids[0], signature), qPrintable(library.lastError()));       // 7
            const LibraryVerifier::Result clean = library.verify();
            QVERIFY2(clean.ok(), qPrintable(clean.problem));
            QCOMPARE(std::make_pair(clean.entries, clean.recordings), std::make_pair(7LL, 3LL));
            head = clean.head;
        }

        // The engine itself refuses to change or delete an entry.
        const QString unguard = sqlite ? u"DROP TRIGGER audit_trail_no_update;"
                                         "DROP TRIGGER audit_trail_no_delete"_qs
                                       : u"DROP TRIGGER audit_trail_append_only ON audit_trail"_qs;
        QString error;
        QSqlDatabase raw = sqlite ? QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"tamper"_qs)
                                  : TestDatabases::addPostgres(location, u"tamper"_qs, &error);
        auto closeRaw = qScopeGuard([&] {
            raw.close();
            raw = QSqlDatabase();
            QSqlDatabase::removeDatabase(u"tamper"_qs);
        });
        if (sqlite)
            raw.setDatabaseName(location);
        QVERIFY2(raw.open(), qPrintable(error + raw.lastError().text()));
        QSqlQuery q(raw);
        QVERIFY(!q.exec(u"UPDATE audit_trail SET subject = 'x' WHERE seq = 2"_qs));
        QVERIFY(!q.exec(u"DELETE FROM audit_trail WHERE seq = 2"_qs));

        if (statements == u"%REWRITE%"_qs) {
            // Someone who knows the scheme rewrites entry 6 and every hash after it: the chain
            // holds together, but the head written down before is in it no more.
            for (const QString &drop : unguard.split(u';'))
                QVERIFY2(q.exec(drop), qPrintable(q.lastError().text()));
            RecordingLibrary reader;
            QVERIFY(reader.open(location));
            QList<AuditEntry> entries = reader.trail({});
            reader.close();
            QString previous = AuditEntry::genesisHash();
            for (AuditEntry &e : entries) {
                if (e.seq == 6)
                    e.details.replace(u"wrong"_qs, u"fine"_qs);
                e.previousHash = previous;
                e.hash = e.computedHash();
                previous = e.hash;
                QVERIFY(q.prepare(u"UPDATE audit_trail SET details = ?, prev_hash = ?, hash = ? "
                                  "WHERE seq = ?"_qs));
                for (const QVariant &v : {QVariant(e.details), QVariant(e.previousHash),
                                          QVariant(e.hash), QVariant(e.seq)})
                    q.addBindValue(v);
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            }
        } else {
            QString script = statements;
            script.replace(u"%UNGUARD%"_qs, unguard)
                .replace(u"%H"_qs, Recording::hashOf("forged"))
                .replace(u"%S"_qs,
                         Recording::hashOf(logger(1, kStart, Bytes::floats({1, 2, 3})).rawFrames))
                .replace(u"%1"_qs, QString::number(ids[0]))
                .replace(u"%2"_qs, QString::number(ids[1]))
                .replace(u"%3"_qs, QString::number(ids[2]));
            for (const QString &statement : script.split(u';'))
                QVERIFY2(q.exec(statement), qPrintable(statement + q.lastError().text()));
        }
        closeRaw.dismiss();
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"tamper"_qs);

        RecordingLibrary library;
        QVERIFY2(library.open(location), qPrintable(library.lastError()));
        const LibraryVerifier::Result result = library.verify(head);
        QVERIFY2(int(result.found) == found, qPrintable(result.problem));
        QCOMPARE(result.entry, qint64(entry));
        QCOMPARE(result.recording, recording > 0 ? ids[recording - 1] : 0);
        QVERIFY(!result.problem.isEmpty());
    }

    // Another station holds the row: deleting it and keeping its report texts wait the
    // busy time-out, then say "busy", instead of waiting for ever.
    void busyRow()
    {
        const QString pg = postgres();
        if (pg.isEmpty())
            QSKIP("PostgreSQL was not started for this run");
        RecordingLibrary library;
        QVERIFY2(library.open(pg), qPrintable(library.lastError()));
        const qint64 id = library.store({logger(1, kStart, Bytes::floats({1}))}).ids.value(0);
        QVERIFY(id > 0);
        QString error;
        {
            QSqlDatabase other = TestDatabases::addPostgres(pg, u"holder"_qs, &error);
            QVERIFY2(other.open(), qPrintable(other.lastError().text()));
            const std::function<bool()> writes[] = {
                [&] { return library.remove(id, u"busy"_qs); },
                [&] { return library.setReportTexts(id, u"Lamp"_qs, {}, {}, {}); }};
            for (const auto &write : writes) {
                // Held afresh for each: the Wine run's server ends a transaction idle for 8 s.
                QVERIFY2(other.transaction(), qPrintable(other.lastError().text()));
                QSqlQuery hold(other);
                QVERIFY(hold.prepare(u"SELECT id FROM recordings WHERE id = ? FOR UPDATE"_qs));
                hold.addBindValue(id);
                QVERIFY(hold.exec());
                QElapsedTimer clock;
                clock.start();
                QVERIFY(!write());
                const qint64 waited = clock.elapsed();
                qInfo("busy after %lld ms", waited);
                QCOMPARE(library.lastError(), busyMessage(library));
                QVERIFY2(waited >= RecordingLibrary::BusyTimeoutMs - 500 && waited < 15000,
                         qPrintable(QString::number(waited)));
                hold.finish();
                QVERIFY(other.rollback());
            }
        }
        QSqlDatabase::removeDatabase(u"holder"_qs);
        QVERIFY2(library.remove(id, u"busy"_qs), qPrintable(library.lastError()));
    }

    // The library in the role's own schema, or beside another program's tables in a schema
    // the search path does not reach: both are the library's own, opened again and again.
    void otherSchemas_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("own schema") << u"CREATE SCHEMA AUTHORIZATION CURRENT_USER"_qs;
        QTest::newRow("another schema")
            << u"CREATE SCHEMA elsewhere; CREATE TABLE elsewhere.things (id INTEGER)"_qs;
    }
    void otherSchemas()
    {
        QFETCH(QString, setup);
        const QString pg = postgres();
        if (pg.isEmpty())
            QSKIP("PostgreSQL was not started for this run");
        QString error;
        {
            QSqlDatabase db = TestDatabases::addPostgres(pg, u"setup"_qs, &error);
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            for (const QString &statement : setup.split(u';'))
                QVERIFY2(QSqlQuery(db).exec(statement), qPrintable(statement));
        }
        QSqlDatabase::removeDatabase(u"setup"_qs);
        for (int round = 0; round < 2; ++round) {
            RecordingLibrary library;
            QVERIFY2(library.open(pg), qPrintable(library.lastError()));
            QVERIFY(library.store({logger(1, kStart, Bytes::floats({1}))}).ok);
            QCOMPARE(library.count({}), 1);
        }
        QVERIFY(TestDatabases::resetPostgres(pg, &error));
    }

    // A server across the network without TLS: the password is never sent in the clear;
    // the open fails and says why.
    void tlsOverNetwork()
    {
        const QString dir = qEnvironmentVariable("SOLVANE_TEST_PG_DIR");
        QFile netaddr(QDir(dir).filePath(u"netaddr"_qs));
        if (dir.isEmpty() || !netaddr.open(QIODevice::ReadOnly))
            QSKIP("the test server listens on no non-loopback address of this machine "
                  "(none, or PGTEST_NETWORK=0); addresses() covers which sslmode is used");
        LibraryLocation local;
        QVERIFY(LibraryLocation::parse(postgres(), local, nullptr));
        const QString address = u"postgresql://%1@%2:%3/%4"_qs.arg(
            local.user, QString::fromLatin1(netaddr.readAll().trimmed()), local.ports,
            local.database);
        RecordingLibrary library;
        QVERIFY(!library.open(address, u"not-sent-in-the-clear"_qs));
        QVERIFY(!library.passwordRefused());
        QVERIFY2(library.lastError().contains(u"encrypted (TLS)"_qs) &&
                     library.lastError().contains(u"SSL"_qs),
                 qPrintable(library.lastError()));
    }

private:
    // The row's engine, emptied: a new SQLite file, or the test database reset.
    QString fresh()
    {
        QFETCH(QString, location);
        if (!TestDatabases::isPostgres(location))
            return m_sqlite;
        QString error;
        if (!TestDatabases::resetPostgres(location, &error))
            qWarning("%s", qPrintable(error));
        return location;
    }

    // The test database, emptied; empty without a server.
    QString postgres()
    {
        const QString pg = m_engines.size() > 1 ? m_engines.constLast() : QString();
        QString error;
        if (!pg.isEmpty() && !TestDatabases::resetPostgres(pg, &error))
            qWarning("%s", qPrintable(error));
        return pg;
    }

    QStringList m_engines;
    QTemporaryDir m_dir;
    QString m_sqlite;
    int m_round = 0;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--import") == 0)
        return importForever(QString::fromLocal8Bit(argv[2]));
    if (argc == 5 && qstrcmp(argv[1], "--store") == 0)
        return storeImports(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                            QByteArray(argv[4]).toInt());
    tst_Library test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_library.moc"
