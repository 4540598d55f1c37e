#pragma once

// The status codes a server answers with in an onStatus or _error info
// object ("code"), for the client, the server role and the tools.
namespace rtmp::status {
inline constexpr char connectSuccess[] = "NetConnection.Connect.Success";
inline constexpr char connectFailed[] = "NetConnection.Connect.Failed";
inline constexpr char connectRejected[] = "NetConnection.Connect.Rejected";
inline constexpr char connectClosed[] = "NetConnection.Connect.Closed";
inline constexpr char streamFailed[] = "NetStream.Failed";
inline constexpr char playStart[] = "NetStream.Play.Start";
inline constexpr char playFailed[] = "NetStream.Play.Failed";
inline constexpr char publishStart[] = "NetStream.Publish.Start";
inline constexpr char publishDenied[] = "NetStream.Publish.Denied";
} // namespace rtmp::status
