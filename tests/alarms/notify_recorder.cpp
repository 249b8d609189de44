// A stand-in for the desktop's notification service: it takes the name
// org.freedesktop.Notifications on the session bus of DBUS_SESSION_BUS_ADDRESS and appends one
// line for each notification to the file it is given:
//   app|icon|summary|body|urgency|sound-name|expire
// It writes "ready" to standard output once it owns the name, and ends on SIGTERM.
#include <signal.h>
#include <systemd/sd-bus.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// sd-bus hands this object to Notify as a bare userdata pointer, so it must outlive the bus that
// the vtable is registered on.
struct Recorder {
  const char* path;  // the file the notifications go to
  // Ids start at 1, since a notification server may not return 0.
  uint32_t next_id = 1;
};

// Expects the read position at the hints dictionary and leaves it just after, where Notify reads
// the expiry. A hint that is absent leaves its string as the caller set it.
int ReadHints(sd_bus_message* m, std::string& urgency, std::string& sound) {
  int r = sd_bus_message_enter_container(m, 'a', "{sv}");
  if (r < 0) return r;
  // Entering returns 0 at the end of the array and a negative value on failure. Both end the loop,
  // so the result is tested again below it.
  while ((r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
    const char* key = nullptr;
    if ((r = sd_bus_message_read(m, "s", &key)) < 0) return r;
    if (std::strcmp(key, "urgency") == 0) {
      uint8_t value = 0;
      // A variant holding anything but a byte fails here, and the whole call then goes unrecorded.
      if ((r = sd_bus_message_read(m, "v", "y", &value)) < 0) return r;
      urgency = std::to_string(value);
    } else if (std::strcmp(key, "sound-name") == 0) {
      const char* value = nullptr;
      if ((r = sd_bus_message_read(m, "v", "s", &value)) < 0) return r;
      sound = value;
    } else if ((r = sd_bus_message_skip(m, "v")) < 0) {
      return r;
    }
    if ((r = sd_bus_message_exit_container(m)) < 0) return r;
  }
  if (r < 0) return r;
  return sd_bus_message_exit_container(m);
}

int Notify(sd_bus_message* m, void* userdata, sd_bus_error*) {
  Recorder& recorder = *static_cast<Recorder*>(userdata);
  const char *app, *icon, *summary, *body;
  uint32_t replaces = 0;
  // The strings point into the message and stay valid only as long as it does. Arguments must be
  // read in signature order, so even unused ones are read or skipped.
  int r = sd_bus_message_read(m, "susss", &app, &replaces, &icon, &summary, &body);
  if (r >= 0) r = sd_bus_message_skip(m, "as");
  std::string urgency = "-", sound = "-";
  if (r >= 0) r = ReadHints(m, urgency, sound);
  int32_t expire = 0;
  if (r >= 0) r = sd_bus_message_read(m, "i", &expire);
  if (r < 0) return r;
  // Opening and closing for each call puts the line in the file before the reply goes out.
  if (FILE* f = std::fopen(recorder.path, "a")) {
    std::fprintf(f, "%s|%s|%s|%s|%s|%s|%d\n", app, icon, summary, body, urgency.c_str(),
                 sound.c_str(), expire);
    std::fclose(f);
  }
  return sd_bus_reply_method_return(m, "u", recorder.next_id++);
}

int GetCapabilities(sd_bus_message* m, void*, sd_bus_error*) {
  sd_bus_message* reply = nullptr;
  int r = sd_bus_message_new_method_return(m, &reply);
  if (r >= 0) r = sd_bus_message_append(reply, "as", 2, "body", "body-markup");
  // With a null bus, the reply goes out on the bus its message belongs to.
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r;
}

int GetServerInformation(sd_bus_message* m, void*, sd_bus_error*) {
  return sd_bus_reply_method_return(m, "ssss", "notify_recorder", "planwick", "1", "1.2");
}

int CloseNotification(sd_bus_message* m, void*, sd_bus_error*) {
  return sd_bus_reply_method_return(m, "");
}

// The signatures must match what the handlers read and append.
const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", Notify, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetCapabilities", "", "as", GetCapabilities, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetServerInformation", "", "ssss", GetServerInformation,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("CloseNotification", "u", "", CloseNotification, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Recorder recorder{argv[1]};
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return 1;
  // The object is registered before the name is requested, so whoever sees the name finds its
  // methods.
  if (sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/Notifications",
                               "org.freedesktop.Notifications", kVtable, &recorder) < 0 ||
      sd_bus_request_name(bus, "org.freedesktop.Notifications", 0) < 0)
    return 1;
  std::printf("ready\n");
  // Output to a pipe is buffered, so without the flush the waiting parent would not see the line.
  std::fflush(stdout);
  for (;;) {
    const int r = sd_bus_process(bus, nullptr);
    if (r < 0) break;
    // A positive result means more may be queued; waiting is right only after 0.
    if (r > 0) continue;
    if (sd_bus_wait(bus, UINT64_MAX) < 0) break;
  }
  sd_bus_flush_close_unref(bus);
  return 0;
}
