#pragma once
// Where users' secrets (server password, database and book keys) are kept:
// the platform's credential store, never the settings file.
#include <QMap>
#include <QString>

class SecretStore {
public:
    enum class Result { ok, notFound, failed };

    virtual ~SecretStore() = default;
    virtual Result read(const QString& name, QString* value) = 0;
    virtual Result write(const QString& name, const QString& value) = 0;
    virtual Result remove(const QString& name) = 0;
    // Text of the last failure, for the one message shown to the user.
    virtual QString lastError() const { return QString(); }
};

// Secrets in memory only; used by tests and as the stand-in while no
// credential store answers.
class MemorySecretStore : public SecretStore {
public:
    Result read(const QString& name, QString* value) override;
    Result write(const QString& name, const QString& value) override;
    Result remove(const QString& name) override;
    QString lastError() const override;

    QMap<QString, QString> secrets;
    bool failing = false;   // answer every call with a failure
};

// The desktop's credential store through QtKeychain (Secret Service, KWallet,
// Keychain, Credential Manager). Calls block, with a time limit, in a local
// event loop; a call that does not finish in time counts as a failure.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(const QString& service = QStringLiteral("QuorvelGUI"),
                                 int timeoutMs = 8000);
    Result read(const QString& name, QString* value) override;
    Result write(const QString& name, const QString& value) override;
    Result remove(const QString& name) override;
    QString lastError() const override { return error; }

private:
    enum class Op { read, write, remove };
    Result run(Op op, const QString& name, const QString& in, QString* out);

    QString service;
    int timeoutMs;
    QString error;
};
