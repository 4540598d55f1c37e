#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QStringList>

// Checks every change of the model against Qt's rules for models, failing
// the running test on a breach.
class ModelTester : public QAbstractItemModelTester {
public:
    explicit ModelTester(QAbstractItemModel* model)
        : QAbstractItemModelTester(model, FailureReportingMode::QtTest) {}
};

// The `role` of every row in the first column, top to bottom, as text.
inline QStringList roleTexts(const QAbstractItemModel& model, int role) {
    QStringList texts;
    for (int i = 0; i < model.rowCount(); ++i) {
        texts.append(model.index(i, 0).data(role).toString());
    }
    return texts;
}
