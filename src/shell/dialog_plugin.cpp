// The dialog plugin: GTK message boxes and native file choosers. Each command shows its dialog
// and returns at once; the reply is sent when the user answers.
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "config/app_config.hpp"
#include "shell/builtin_plugins.hpp"
#include "shell/main_window.hpp"
#include "shell/page_scripts.hpp"
#include "shell/policy/chooser_answer.hpp"

namespace dv::shell {

namespace {

using nlohmann::json;

std::string text_arg(const json& args, const char* key, std::string fallback = {}) {
  const auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : fallback;
}

bool bool_arg(const json& args, const char* key) {
  const auto it = args.find(key);
  return it != args.end() && it->is_boolean() && it->get<bool>();
}

// ---- message

struct MessageWait {
  Responder respond;
  std::string yes;  // the answer of the affirmative button
  std::string no;   // the answer of every other way out (Cancel, Escape, closing the box)
};

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* wait = static_cast<MessageWait*>(data);
  const bool yes = response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES;
  wait->respond({true, json(yes ? wait->yes : wait->no).dump()});
  delete wait;
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void message(GtkWindow* parent, const std::string& args_json, const Responder& respond) {
  const json args = json::parse(args_json);
  const std::string buttons = text_arg(args, "buttons", "Ok");
  GtkButtonsType type;
  auto* wait = new MessageWait{respond, "Ok", "Ok"};
  if (buttons == "OkCancel") {
    type = GTK_BUTTONS_OK_CANCEL;
    wait->no = "Cancel";
  } else if (buttons == "YesNo") {
    type = GTK_BUTTONS_YES_NO;
    wait->yes = "Yes";
    wait->no = "No";
  } else {
    type = GTK_BUTTONS_OK;
  }
  const std::string kind = text_arg(args, "kind", "info");
  const GtkMessageType message_type = kind == "error"     ? GTK_MESSAGE_ERROR
                                      : kind == "warning" ? GTK_MESSAGE_WARNING
                                      : type == GTK_BUTTONS_OK ? GTK_MESSAGE_INFO
                                                               : GTK_MESSAGE_QUESTION;
  GtkWidget* dialog = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             message_type, type, "%s", text_arg(args, "message").c_str());
  const std::string title = text_arg(args, "title", std::string(config::kProductName));
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  // Return answers with the affirmative button, as the system's message boxes do.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), type == GTK_BUTTONS_YES_NO ? GTK_RESPONSE_YES : GTK_RESPONSE_OK);
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), wait);
  gtk_widget_show(dialog);
}

// ---- open and save

// "*.json" matched without regard to the case of its letters: "*.[jJ][sS][oO][nN]".
std::string any_case_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (const unsigned char c : extension) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      pattern += '[';
      pattern += static_cast<char>(c);
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

void add_filters(GtkFileChooser* chooser, const json& args) {
  const auto filters = args.find("filters");
  if (filters == args.end() || !filters->is_array()) return;
  for (const auto& entry : *filters) {
    if (!entry.is_object()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, text_arg(entry, "name").c_str());
    if (const auto extensions = entry.find("extensions"); extensions != entry.end() && extensions->is_array()) {
      for (const auto& extension : *extensions) {
        if (!extension.is_string()) continue;
        const auto ext = extension.get<std::string>();
        gtk_file_filter_add_pattern(filter, ext == "*" ? "*" : any_case_pattern(ext).c_str());
      }
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

// Sets the chooser's starting point from defaultPath: a folder, or a file name (with or
// without a folder) for the save dialog.
void set_default_path(GtkFileChooser* chooser, const std::string& default_path, bool saving) {
  if (default_path.empty()) return;
  namespace fs = std::filesystem;
  const fs::path path(default_path);
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  if (path.has_parent_path() && fs::is_directory(path.parent_path(), ec)) {
    gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
  }
  if (saving && path.has_filename()) gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
}

struct ChooserWait {
  Responder respond;
  bool multiple;
  bool folders;  // a folder chooser
  bool saving;   // a save chooser: the chosen file may be new
};

void on_refusal_closed(GtkDialog* box, gint, gpointer data) {
  (*static_cast<Responder*>(data))({true, "null"});  // as if cancelled: the page goes on with nothing chosen
  gtk_widget_destroy(GTK_WIDGET(box));
}

// With the box (also when it goes with its window before an answer).
void free_responder(gpointer data, GClosure*) { delete static_cast<Responder*>(data); }

// A chosen path that cannot travel to the page unchanged: the user is told which folder (or file)
// it is, in the system's display form, and the page's call ends as cancelled once the box closes.
void refuse_unusable_name(GtkNativeDialog* chooser, const ChooserAnswer& answer, bool folders, const Responder& respond) {
  char* display = g_filename_display_name(answer.unusable.c_str());
  const std::string text = unusable_name_message(display, folders || !answer.unusable_is_chosen);
  g_free(display);
  GtkWindow* parent = gtk_native_dialog_get_transient_for(chooser);
  if (parent != nullptr && !gtk_widget_get_visible(GTK_WIDGET(parent))) parent = nullptr;
  GtkWidget* box = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                          GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), std::string(config::kProductName).c_str());
  g_signal_connect_data(box, "response", G_CALLBACK(on_refusal_closed), new Responder(respond), &free_responder,
                        GConnectFlags(0));
  gtk_widget_show(box);
}

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* wait = static_cast<ChooserWait*>(data);
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* item = files; item != nullptr; item = item->next) {
      paths.emplace_back(static_cast<char*>(item->data));
      g_free(item->data);
    }
    g_slist_free(files);
  }
  const ChooserAnswer answer = chooser_answer(paths, wait->multiple, wait->saving, [](const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
  });
  if (answer.unusable.empty()) {
    wait->respond({true, answer.json});
  } else {
    refuse_unusable_name(dialog, answer, wait->folders, wait->respond);
  }
  delete wait;
  g_object_unref(dialog);
}

void show_chooser(GtkWindow* parent, const json& args, GtkFileChooserAction action, const char* accept_label, const Responder& respond) {
  const bool saving = action == GTK_FILE_CHOOSER_ACTION_SAVE;
  const bool multiple = !saving && bool_arg(args, "multiple");
  const std::string title = text_arg(args, "title");
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(title.empty() ? nullptr : title.c_str(), parent, action, accept_label, "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  if (saving) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (action != GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER) add_filters(chooser, args);
  set_default_path(chooser, text_arg(args, "defaultPath"), saving);
  auto* wait = new ChooserWait{respond, multiple, action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, saving};
  g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), wait);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void open(GtkWindow* parent, const std::string& args_json, const Responder& respond) {
  const json args = json::parse(args_json);
  const bool directory = bool_arg(args, "directory");
  show_chooser(parent, args, directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", respond);
}

void save(GtkWindow* parent, const std::string& args_json, const Responder& respond) {
  show_chooser(parent, json::parse(args_json), GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", respond);
}

}  // namespace

Plugin dialog_plugin(const MainWindow& window) {
  // Each dialog is modal over the window as it is when the call comes, on the main thread.
  auto over = [&window](std::string_view name, void (*show)(GtkWindow*, const std::string&, const Responder&)) {
    return PluginCommandEntry{name, RunsOn::MainThread, [&window, show](const std::string& args_json, const Responder& respond) {
                           show(window.window(), args_json, respond);
                         }};
  };
  return Plugin{"dialog",
                std::string(dialog_page_script()),
                {over("message", &message), over("open", &open), over("save", &save)}};
}

}  // namespace dv::shell
