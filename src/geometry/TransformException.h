// The error of a transform built or changed with an empty client or data
// rectangle or range.
#pragma once

class CTransformException {
public:
    CTransformException(int code, const char* message) : m_code(code), m_message(message) {}
    CTransformException(const CTransformException& other) = default;
    virtual ~CTransformException() = default;

    int m_code;
    const char* m_message;  // a fixed text of the program
};
