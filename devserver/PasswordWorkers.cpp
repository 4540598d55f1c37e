/*
 * Sets the pool's thread count and waits for its tasks on destruction.
 */
#include "PasswordWorkers.h"

PasswordWorkers::PasswordWorkers(int threads, int maxWaiting, QObject* parent)
    : QObject(parent)
    , m_maxWaiting(maxWaiting) {
    m_pool.setMaxThreadCount(threads);
}

PasswordWorkers::~PasswordWorkers() {
    m_pool.waitForDone();
}
