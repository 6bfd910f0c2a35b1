/*
 * Adapts QSettings to SettingsStore. Each open call builds a fresh QSettings for the fixed
 * organization and application names, replacing any earlier one. The read and write methods work
 * on that object, giving NotFound or false when no open call came first. Close syncs and drops the
 * object, so callers open, then read or write, then close.
 */
#include <tarimetr/QSettingsStore.h>

#include <QFileInfo>
#include <QVariant>

namespace tarimetr {

QSettingsStore::QSettingsStore() = default;
QSettingsStore::~QSettingsStore() = default;

StoreResult QSettingsStore::OpenForReading()
{
    m_settings = std::make_unique<QSettings>(QStringLiteral("Halvendor"), QStringLiteral("Tarimetr"));
    // Reading the keys loads the file; only then does status() tell a damaged file.
    const bool empty = m_settings->allKeys().isEmpty();
    if (m_settings->status() != QSettings::NoError) {
        return StoreResult::Failed;
    }
    if (empty) {
        // An existing file that cannot be read is an error, not a first start.
        const QFileInfo file(m_settings->fileName());
        if (file.exists() && !file.isReadable()) {
            return StoreResult::Failed;
        }
        // No keys and no unreadable file mean a first start.
        return StoreResult::NotFound;
    }
    return StoreResult::Read;
}

StoreResult QSettingsStore::ReadNumber(const std::string& name, std::uint32_t& value)
{
    const QString key = QString::fromStdString(name);
    if (!m_settings || !m_settings->contains(key)) {
        return StoreResult::NotFound;
    }
    // Through the text: toUInt on the variant itself accepts values that do not fit.
    const QVariant v = m_settings->value(key);
    if (!v.isValid() || !v.canConvert<QString>()) {
        return StoreResult::Failed;
    }
    bool ok = false;
    // trimmed allows surrounding spaces. toUInt fails on negatives, on non-digits and on anything
    // past the 32-bit range, such as "4294967296", which gives Failed and leaves value untouched.
    const uint number = v.toString().trimmed().toUInt(&ok);
    if (!ok) {
        return StoreResult::Failed;
    }
    value = number;
    return StoreResult::Read;
}

StoreResult QSettingsStore::ReadText(const std::string& name, std::string& value)
{
    const QString key = QString::fromStdString(name);
    if (!m_settings || !m_settings->contains(key)) {
        return StoreResult::NotFound;
    }
    const QVariant v = m_settings->value(key);
    // A value stored as a string list is refused even where it would convert to text.
    if (!v.isValid() || v.typeId() == QMetaType::QStringList || !v.canConvert<QString>()) {
        return StoreResult::Failed;
    }
    value = v.toString().toStdString();
    return StoreResult::Read;
}

bool QSettingsStore::OpenForWriting()
{
    m_settings = std::make_unique<QSettings>(QStringLiteral("Halvendor"), QStringLiteral("Tarimetr"));
    return m_settings->isWritable();
}

bool QSettingsStore::WriteNumber(const std::string& name, std::uint32_t value)
{
    if (!m_settings) {
        return false;
    }
    // Stored as a 64-bit unsigned value; ReadNumber reads it back through its text.
    m_settings->setValue(QString::fromStdString(name), static_cast<qulonglong>(value));
    return true;
}

bool QSettingsStore::WriteText(const std::string& name, const std::string& value)
{
    if (!m_settings) {
        return false;
    }
    m_settings->setValue(QString::fromStdString(name), QString::fromStdString(value));
    return true;
}

void QSettingsStore::Close()
{
    if (m_settings) {
        // sync writes pending changes out before the object is dropped; the reset makes the next
        // open start fresh.
        m_settings->sync();
        m_settings.reset();
    }
}

} // namespace tarimetr
