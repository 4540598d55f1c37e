#pragma once

// The names the app and the messaging server agree on: the shared objects
// of a room, the private room's name, the calls each side makes on the
// other, and the protocol version a client reports. Both sides and the
// tests' clients take them from here, so one side cannot be renamed alone.
namespace wire {

// Every room's list of its users, one slot per user record.
inline constexpr char usersSharedObject[] = "users_so";
// The list of public rooms with their user counts, the same in every room.
inline constexpr char roomsSharedObject[] = "public/roomsAndUsers";
// The room name a client is given when it enters a private chat.
inline constexpr char privateRoomName[] = "PRIVATE CHAT";
// The connect record's "appVer": the protocol this client speaks, which is
// not the app's own version.
inline constexpr char protocolVersion[] = "0.0.2";

// Calls the server makes on a client, on the connection or as messages on
// users_so.
namespace toClient {
inline constexpr char setRoomNameAndID[] = "setRoomNameAndID";
inline constexpr char currentRoomUsers[] = "currentRoomUsers";
inline constexpr char onChatMSG[] = "onChatMSG";
inline constexpr char onPVChatMSG[] = "onPVChatMSG";
inline constexpr char serverMSG[] = "serverMSG";
inline constexpr char receiveAdminMessage[] = "receiveAdminMessage";
inline constexpr char ignoredMe[] = "ignoredMe";
inline constexpr char likeMe[] = "likeMe";
inline constexpr char flagMe[] = "flagMe";
inline constexpr char rec2PV[] = "rec2PV";
inline constexpr char callAccepted[] = "callAccepted";
inline constexpr char rejectedPV[] = "rejectedPV";
inline constexpr char serverMsg9[] = "serverMsg9";
inline constexpr char roomDeleted[] = "roomDeleted";
inline constexpr char close[] = "close";
} // namespace toClient

// Calls a client makes on the server.
namespace toServer {
inline constexpr char onChatMSG[] = "onChatMSG";
inline constexpr char onPrivateChatMSG[] = "onPrivateChatMSG";
inline constexpr char IgnoUser[] = "IgnoUser";
inline constexpr char flagThis[] = "flagThis";
inline constexpr char likeUser[] = "likeUser";
inline constexpr char updateLikes[] = "updateLikes";
inline constexpr char updateStatus[] = "updateStatus";
inline constexpr char invite2PV[] = "invite2PV";
inline constexpr char connectPVRoom[] = "connectPVRoom";
inline constexpr char PVrejected[] = "PVrejected";
} // namespace toServer

} // namespace wire
