#include <qtgui/QtSound.h>

#include <QAudioDevice>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QtTest>

class QtSoundTest : public QObject
{
    Q_OBJECT

private slots:
    void whatIsNoFileStartsNothing()
    {
        QTemporaryDir dir;
        qtgui::QtSound sound;
        QVERIFY(!sound.Play(""));
        QVERIFY(!sound.Play(dir.filePath(QStringLiteral("missing.wav")).toStdString()));
        QVERIFY(!sound.Play(dir.path().toStdString()));
    }

    void undecodableFileIsSilentAndWithoutADeviceNothingStarts()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("broken.wav"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("RIFF but not a wave");
        file.close();

        qtgui::QtSound sound;
        const bool started = sound.Play(path.toStdString());
        // Without an output the effect would claim to play for ever: it must not be started.
        if (QMediaDevices::audioOutputs().isEmpty())
            QVERIFY(!started);
        // A second alert while the first (broken) one "plays" neither blocks nor fails.
        QElapsedTimer timer;
        timer.start();
        sound.Play(path.toStdString());
        QTest::qWait(100);
        QVERIFY(timer.elapsed() < 2000);
    }
};

QTEST_MAIN(QtSoundTest)
#include "QtSoundTest.moc"
