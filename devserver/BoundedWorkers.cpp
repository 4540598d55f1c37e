/*
 * Sets the thread limit and blocks destruction until the jobs, which use this object, finish.
 */
#include "BoundedWorkers.h"

BoundedWorkers::BoundedWorkers(int threads, int maxWaiting, QObject* parent)
    : QObject(parent)
    , m_maxWaiting(maxWaiting) {
    m_pool.setMaxThreadCount(threads);
}

BoundedWorkers::~BoundedWorkers() {
    m_pool.waitForDone();
}
