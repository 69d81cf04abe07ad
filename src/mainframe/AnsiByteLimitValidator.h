#pragma once

#include <QValidator>

// Holds a line edit's text to a number of code page 936 bytes. Typed or pasted text that
// would pass the limit is cut where it was inserted (before the cursor), keeping whole
// characters, so the text around it stays as it was.
class AnsiByteLimitValidator : public QValidator {
    Q_OBJECT
public:
    AnsiByteLimitValidator(int maxBytes, QObject* parent);

    State validate(QString& input, int& pos) const override;

private:
    int m_maxBytes;
};
