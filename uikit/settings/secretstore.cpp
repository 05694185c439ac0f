/*
 * Stores named secrets either in memory or in the system's credential store through QtKeychain.
 * The memory store answers from a map and can be switched to fail. The keychain store sends read,
 * write and remove through run(), which starts an asynchronous job and waits in a local event loop
 * until it finishes or the time limit passes. Callers thus get a plain result, but other events
 * may be handled during the call.
 */
#include "uikit/settings/secretstore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <memory>

#include <qt5keychain/keychain.h>

SecretStore::Result MemorySecretStore::read(const QString& name, QString* value)
{
    if (failing) {
        return Result::failed;
    }
    auto it = secrets.constFind(name);
    // value is written only on success; a missing name leaves it as it was.
    if (it == secrets.constEnd()) {
        return Result::notFound;
    }
    *value = it.value();
    return Result::ok;
}

SecretStore::Result MemorySecretStore::write(const QString& name, const QString& value)
{
    if (failing) {
        return Result::failed;
    }
    secrets.insert(name, value);
    return Result::ok;
}

SecretStore::Result MemorySecretStore::remove(const QString& name)
{
    if (failing) {
        return Result::failed;
    }
    return secrets.remove(name) ? Result::ok : Result::notFound;
}

QString MemorySecretStore::lastError() const
{
    return failing ? QStringLiteral("the credential store is not available") : QString();
}

KeychainSecretStore::KeychainSecretStore(const QString& service, int timeoutMs)
    : service(service), timeoutMs(timeoutMs)
{
}

SecretStore::Result KeychainSecretStore::read(const QString& name, QString* value)
{
    return run(Op::read, name, QString(), value);
}

SecretStore::Result KeychainSecretStore::write(const QString& name, const QString& value)
{
    return run(Op::write, name, value, nullptr);
}

SecretStore::Result KeychainSecretStore::remove(const QString& name)
{
    return run(Op::remove, name, QString(), nullptr);
}

SecretStore::Result KeychainSecretStore::run(Op op, const QString& name, const QString& in,
                                             QString* out)
{
    if (!QCoreApplication::instance()) {
        error = QStringLiteral("no application object to talk to the credential store");
        return Result::failed;
    }
    QKeychain::Job* job = nullptr;
    switch (op) {
    case Op::read:
        job = new QKeychain::ReadPasswordJob(service);
        break;
    case Op::write: {
        auto w = new QKeychain::WritePasswordJob(service);
        w->setTextData(in);
        job = w;
        break;
    }
    case Op::remove:
        job = new QKeychain::DeletePasswordJob(service);
        break;
    }
    // A job that outlives the time limit deletes itself when it ends; the
    // shared state tells it nobody waits any longer.
    job->setAutoDelete(true);
    // With the fallback off, QtKeychain reports an error when there is no credential store instead
    // of keeping the secret in plain text.
    job->setInsecureFallback(false);
    job->setKey(name);

    struct State {
        bool done = false;
        QKeychain::Error err = QKeychain::OtherError;
        QString errText;
        QString data;
    };
    // Shared with the handler, because the job may finish after this function has returned.
    auto state = std::make_shared<State>();
    QEventLoop loop;
    // Turns null when the loop is destroyed, so a late handler does not touch it.
    QPointer<QEventLoop> loopPtr(&loop);
    QObject::connect(job, &QKeychain::Job::finished, [state, loopPtr, op](QKeychain::Job* j) {
        state->done = true;
        state->err = j->error();
        state->errText = j->errorString();
        // Only a read job has the type this cast needs.
        if (op == Op::read && state->err == QKeychain::NoError) {
            state->data = static_cast<QKeychain::ReadPasswordJob*>(j)->textData();
        }
        if (loopPtr) {
            loopPtr->quit();
        }
    });
    // The loop is the timer's context, so a timeout after it is gone does nothing.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job that finished inside start() has already called quit(), which has no effect on a loop
    // not yet running; exec() would then wait for the full time limit.
    if (!state->done) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!state->done) {
        // The job is not cancelled, so a write or remove reported as failed here may still take
        // effect later.
        error = QStringLiteral("the credential store did not answer");
        return Result::failed;
    }
    switch (state->err) {
    case QKeychain::NoError:
        if (out) {
            *out = state->data;
        }
        return Result::ok;
    // A missing entry is an ordinary answer and leaves the error text alone.
    case QKeychain::EntryNotFound:
        return Result::notFound;
    default:
        error = state->errText;
        return Result::failed;
    }
}
