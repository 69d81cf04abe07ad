#include "mainframe/KeepAlive.h"

#include "libs/NoxtelInterface.h"
#include "net/TransferCancel.h"
#include "protocol/MessageItem.h"
#include "protocol/ReplyInfo.h"

#include <QPromise>

#include <memory>
#include <stop_token>
#include <system_error>
#include <vector>

KeepAlive::KeepAlive(QObject* parent) : QObject(parent), m_timer(this)
{
    m_timer.setObjectName("keepAliveTimer");
    connect(&m_timer, &QTimer::timeout, this, &KeepAlive::OnTick);
    connect(&m_reply, &QFutureWatcherBase::finished, this, &KeepAlive::OnReply);
}

void KeepAlive::Start(int milliseconds)
{
    m_timer.start(milliseconds);
}

void KeepAlive::Restart()
{
    m_timer.start();
}

void KeepAlive::Stop()
{
    m_timer.stop();
    ++m_run;
}

void KeepAlive::OnTick()
{
    if (m_inFlight)
        return;
    auto promise = std::make_shared<QPromise<CServerExchange::Result>>();
    m_reply.setFuture(promise->future());
    promise->start();
    try {
        // The previous request has answered, so replacing its thread only joins it.
        m_request = std::jthread([promise](std::stop_token stop) {
            CTransferCancel cancel;
            const std::stop_callback cancelOnStop(stop, [&cancel] { cancel.Cancel(); });
            promise->addResult(CServerExchange::KeepAlive(&cancel));
            promise->finish();
        });
    } catch (const std::system_error&) {
        // No thread to spare: this tick is lost like one the server never answered.
        return;
    }
    m_inFlight = true;
    m_sentInRun = m_run;
}

void KeepAlive::OnReply()
{
    m_inFlight = false;
    if (!m_timer.isActive() || m_sentInRun != m_run || m_reply.future().resultCount() == 0)
        return;
    const CServerExchange::Result answer = m_reply.result();
    if (!answer.Succeeded() || answer.reply.empty())
        return;
    REPLY_INFO info;
    if (!ParseReply(answer.reply, info))
        return;
    if (!info.result) {
        m_timer.stop();
        emit SessionExpired();
        return;
    }
    // A list that cannot be read to its end still yields the notices read so far.
    std::vector<MESSAGE_ITEM> messages;
    ParseMessages(info.messages, messages);
    for (const MESSAGE_ITEM& message : messages)
        NoxtelInterface::GetInstance()->AddMessage(message.title, message.content, message.url, message.type);
}
