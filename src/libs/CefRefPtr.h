/*
 * Keeps an object alive through the count it carries itself: a raw pointer or a copy adds a
 * reference, a move hands it over, and destruction gives it up.
 */
#pragma once

#include <utility>

// Holds one reference to an object counted by its own AddRef/Release.
template <class T>
class CefRefPtr {
public:
    CefRefPtr() = default;
    CefRefPtr(T* object) : m_object(object)
    {
        if (m_object)
            m_object->AddRef();
    }
    CefRefPtr(const CefRefPtr& other) : CefRefPtr(other.m_object) {}
    CefRefPtr(CefRefPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ~CefRefPtr()
    {
        if (m_object)
            m_object->Release();
    }

    // Taken by value, so the swap leaves the former object to be released with the parameter.
    CefRefPtr& operator=(CefRefPtr other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};
