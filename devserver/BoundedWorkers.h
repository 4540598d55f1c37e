#pragma once

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <utility>

// Runs heavy work (a memory-hard password hash, decoding an uploaded
// picture) away from the event loop, which serves every client of the
// stack. At most `threads` jobs run at once, which bounds the memory; past
// `maxWaiting` jobs in the queue new ones are refused, which bounds the
// wait.
class BoundedWorkers : public QObject {
    Q_OBJECT

public:
    BoundedWorkers(int threads, int maxWaiting, QObject* parent = nullptr);
    // Waits for the jobs that run; results not yet delivered are dropped.
    ~BoundedWorkers() override;

    // Runs work on a worker thread, then done with its result on this
    // object's thread. False, with nothing run, when too many jobs wait.
    template <typename Result>
    bool run(std::function<Result()> work, std::function<void(Result)> done) {
        if (m_queued >= m_maxWaiting + m_pool.maxThreadCount())
            return false;
        ++m_queued;
        m_pool.start([this, work = std::move(work), done = std::move(done)] {
            Result result = work();
            QMetaObject::invokeMethod(
                this,
                [this, done, result = std::move(result)] {
                    --m_queued;
                    done(result);
                },
                Qt::QueuedConnection);
        });
        return true;
    }

private:
    QThreadPool m_pool;
    int m_maxWaiting;
    int m_queued = 0; // submitted and not yet delivered; touched on this thread only
};
