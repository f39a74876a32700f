export { Channel, type ChannelReference } from './channel';
export * from './commands';
export {
  bridgeError,
  commandErrorMessage,
  GENERIC_FAILURE_MESSAGE,
  isCommandError,
  type CommandError,
} from './errors';
export { invokeCommand, invokeParsed, type CommandArgs } from './invoke';
export { readMissingFieldIssues } from './missingFields';
export * from './records';
export { hasNativeHost, shellInternals, type ChannelItem, type ShellInternals } from './shell';
export { setUnauthorizedHandler, type UnauthorizedHandler } from './unauthorized';
